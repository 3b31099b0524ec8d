/*
 * Turns a finished scan's counters and records into the summary's Finnish lines. The first lines
 * give the files found and their size, where the dates came from, the span of target years and the
 * number of target folders. Further lines appear only when they apply: a missing video reader,
 * HEIC files, device information and the issue total. Years are read from each record's relative
 * target, whose layout depends on the device grouping. The last line points to the window or to
 * the command line's JSON output.
 */
#include "preview/scan_summary.h"

#include <QDir>
#include <QSet>
#include <algorithm>

#include "catalogue/formatting.h"
#include "catalogue/image_support.h"
#include "planning/target_layout.h"
#include "vocabulary/policies.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

bool all_digits(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString year_component(const QString& target, const QString& device_grouping) {
    // Splits with QDir::separator(), so the year is found only in a target written with that
    // separator.
    const QStringList parts = target.split(QDir::separator());
    // An uncertain target holds no year; under "device_date" its second
    // component is a device name, which may well be made of digits.
    if (parts.first() == UNCERTAIN_FOLDER) return QString();
    // Under "device_date" the device folder comes first and the year second.
    const int index = device_grouping == DEVICE_GROUP_DEVICE_DATE ? 1 : 0;
    // Under "device_date", a target with one component gives an empty text, which all_digits then
    // rejects.
    return index < parts.size() ? parts[index] : QString();
}

// Dates from a photo-cloud export's files and from live photos, in the
// order they rank, only when there are any:
// " pilvipalvelun vientitiedosto: 3 | live-kuvan pari: 2 |".
QString exported_date_counts(const ScanResult& r) {
    QString text;
    if (r.cloud_sidecar_count != 0)
        text += QStringLiteral(" pilvipalvelun vientitiedosto: %1 |").arg(format_number(r.cloud_sidecar_count));
    if (r.live_photo_count != 0)
        text += QStringLiteral(" live-kuvan pari: %1 |").arg(format_number(r.live_photo_count));
    return text;
}

}  // namespace

QString target_year_span(const RecordList& records, const QString& device_grouping) {
    QSet<QString> years;
    for (const auto& record : records) {
        const QString year = year_component(record->relative_target, device_grouping);
        // Only an all-digit component counts, so empty texts and names are skipped. The set keeps
        // each year once.
        if (all_digits(year)) years.insert(year);
    }
    if (years.isEmpty()) return QStringLiteral("ei päivättyjä kohdevuosia");
    QStringList sorted(years.begin(), years.end());
    sorted.sort();
    // Text sorting orders these years correctly because they have equal digit counts. For example,
    // 2021, 2019 and 2024 give "2019–2024", and only 2021 gives "2021".
    if (sorted.size() == 1) return sorted.first();
    return sorted.first() + QChar(0x2013) + sorted.last();
}

QString build_scan_summary(const ScanResult& r, const QString& device_grouping,
                           SummaryReader reader) {
    QStringList lines;
    lines << QStringLiteral("Löydetty: %1 tiedostoa (%2 kuvaa, %3 RAW-kuvaa, %4 XMP-oheistiedostoa, %5 videota). Arvioitu koko: %6.")
                 .arg(format_number(r.total_media), format_number(r.image_count), format_number(r.raw_count),
                      format_number(r.sidecar_count), format_number(r.video_count), format_bytes(r.total_bytes));
    // %3 is the text from exported_date_counts, which starts with a space and ends with "|". With
    // no such dates the line reads "videot N | tiedostonimi". The skipped count is the size of the
    // skipped list.
    lines << QStringLiteral("Metatietopäivä: kuvat %1, videot %2 |%3 tiedostonimi: %4 | tiedoston päiväys: %5 | käyttäjän korjaama: %6 | epävarma: %7 | ohitetaan: %8.")
                 .arg(format_number(r.exif_count), format_number(r.video_metadata_count),
                      exported_date_counts(r), format_number(r.filename_date_count),
                      format_number(r.file_date_count), format_number(r.manual_date_count),
                      format_number(r.uncertain_count),
                      format_number(static_cast<std::int64_t>(r.skipped_missing_date.size())));
    QSet<QString> folders;
    // Records that share a target folder count once. Skipped records are not in this list, so
    // their folders are not counted.
    for (const auto& record : r.records) folders.insert(record->relative_target);
    lines << QStringLiteral("Kohdevuodet: %1. Kohdekansioita: %2.")
                 .arg(target_year_span(r.records, device_grouping), format_number(folders.size()));
    // Only the video-reader-missing issue gets a line of its own, carrying that issue's count of
    // videos.
    const auto reader_missing = std::find_if(r.issue_counts.begin(), r.issue_counts.end(), [](const auto& count) {
        return count.first == ISSUE_VIDEO_READER_MISSING;
    });
    if (reader_missing != r.issue_counts.end())
        lines << QStringLiteral("Videoiden lukijaa ei voitu ladata: %1 videon metatietopäivää ei voitu lukea.")
                     .arg(format_number(reader_missing->second));
    if (r.heic_total != 0) {
        QString line = QStringLiteral("HEIC/HEIF: %1 tiedostoa; EXIF-päivä löytyi %2 tiedostosta.")
                           .arg(format_number(r.heic_total), format_number(r.heic_exif_count));
        // heif_enabled() reports whether this installation has HEIC support. When it does not, the
        // line adds a note.
        if (!heif_enabled()) line += QStringLiteral(" HEIC-lisätuki ei ole käytössä tällä asennuksella.");
        lines << line;
    }
    int known = 0, unknown = 0;
    // Records from both the placed and the skipped lists count, so the two numbers add up to every
    // record. The line is left out when there are none.
    for (const RecordList* list : {&r.records, &r.skipped_missing_date})
        for (const auto& record : *list) (record->device_known() ? known : unknown)++;
    if (known + unknown > 0)
        lines << QStringLiteral("Laitetiedot: %1 tiedostolle löytyi tai asetettiin laite. Tuntematon laite: %2.")
                     .arg(format_number(known), format_number(unknown));
    if (!r.issue_counts.empty()) {
        std::int64_t sum = 0;
        // Adds every issue's count, so a file with two issues adds two to the total.
        for (const auto& entry : r.issue_counts) sum += entry.second;
        lines << (reader == SummaryReader::Window
                      ? QStringLiteral("Huomioita: %1. Avaa “Tarkista ongelmat” nähdäksesi ne.")
                      : QStringLiteral("Huomioita: %1. Tiedostokohtaiset huomiot ovat esikatselun "
                                       "JSON-tiedostossa: arkistomo-cli preview LÄHDE KOHDE "
                                       "--json TIEDOSTO."))
                     .arg(format_number(sum));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace arkistomo
