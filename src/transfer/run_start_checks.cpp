/*
 * Builds the texts shown before a sort run starts: the list of target paths too long for Windows
 * and its message, the refusal when a copy would not fit the free space, and the confirmation
 * question. The functions only return values; showing them and stopping the run is left to their
 * callers.
 */
#include "transfer/run_start_checks.h"

#include "catalogue/formatting.h"
#include "planning/target_layout.h"
#include "platform/destination_checks.h"
#include "vocabulary/policies.h"

#include <QDir>

namespace arkistomo {

// Each path is the trimmed, home-expanded destination joined with the record's relative_target and
// its planned file name, in native separators. Whether it is too long is decided by
// safe_path_length.
QStringList too_long_target_paths(const QString& destination, const RecordList& records,
                                  const QString& rename_policy) {
    QStringList too_long;
    const QString root = expand_home(destination.trimmed());
    for (const auto& record : records) {
        // Excluded records take no part in the run, so their paths never block it.
        if (record->excluded_from_run) continue;
        const QString path = QDir::toNativeSeparators(
            QDir(QDir(root).filePath(QDir::fromNativeSeparators(record->relative_target)))
                .filePath(planned_filename(*record, rename_policy)));
        if (safe_path_length(path)) continue;
        too_long << path;
        if (too_long.size() == 5) break;
    }
    return too_long;
}

// The found paths follow the two paragraphs, one per line; an empty list leaves only the
// paragraphs.
QString too_long_paths_message(const QStringList& paths) {
    return QStringLiteral(
               "Järjestelyä ei aloitettu, koska osa kohdepoluista olisi Windowsissa liian pitkiä.\n\n"
               "Lyhennä kohdekansion nimeä, laitenimiä tai valitse lyhyempi kansiorakenne.\n\n") +
           paths.join(QLatin1Char('\n'));
}

std::optional<QString> free_space_refusal(const QString& mode, std::int64_t estimate,
                                          const std::optional<std::int64_t>& free) {
    // Example: in copy mode, an estimate of 10 GB with 8 GB free gives a refusal showing 2 GB
    // missing. Free space equal to the estimate counts as fitting, and a move run is never refused
    // here.
    if (mode == MODE_MOVE || !free || *free >= estimate) return std::nullopt;
    return QStringLiteral(
               "Kopiointia ei aloitettu, koska kohdeasemalla ei ole riittävästi vapaata tilaa.\n\n"
               "Kopioitavaa enintään: %1\nKohdeasemalla vapaana: %2\nPuuttuu arviolta: %3\n\n"
               "Valitse toinen kohdekansio tai vapauta levytilaa ja tee uusi esikatselu.")
        .arg(format_bytes(estimate), format_bytes(*free), format_bytes(estimate - *free));
}

QString sort_confirmation_text(int count, const QString& mode, const QString& destination,
                               std::int64_t estimate, const std::optional<std::int64_t>& free,
                               const SortPolicies& p, int skipped_missing_date) {
    // Any mode other than MODE_MOVE is worded as a copy.
    const bool move = mode == MODE_MOVE;
    QString text = QStringLiteral("%1 tiedostoa %2 kohdekansioon:\n\n%3\n\n")
                       .arg(format_number(count), move ? QStringLiteral("siirretään") : QStringLiteral("kopioidaan"),
                            destination);
    // When the free space is unknown, the estimate is still stated.
    if (free)
        text += QStringLiteral("Arvioitu kopioitava määrä: %1. Kohdeasemalla vapaana: %2.\n")
                    .arg(format_bytes(estimate), format_bytes(*free));
    else
        text += QStringLiteral("Arvioitu kopioitava määrä: %1. Kohdeaseman vapaata tilaa ei voitu tarkistaa.\n")
                    .arg(format_bytes(estimate));
    text += QStringLiteral("Samannimiset: %1.\n").arg(label_for_key(DUPLICATE_LABELS(), p.duplicate_policy, DUPLICATE_SHA256));
    text += QStringLiteral("Tiedostonimi kohteessa: %1.\n").arg(label_for_key(RENAME_LABELS(), p.rename_policy, RENAME_ORIGINAL));
    text += QStringLiteral("Kopioinnin varmennus: %1.\n").arg(label_for_key(VERIFY_LABELS(), p.verify_policy, VERIFY_SIZE_MTIME));
    text += QStringLiteral("Vain uudet: %1.\n").arg(p.only_new ? QStringLiteral("käytössä") : QStringLiteral("ei käytössä"));
    text += QStringLiteral("Kaikista toimista tallennetaan CSV-raportti kohdekansion Arkistomo_raportit-kansioon.");
    // The missing-date paragraph appears only for a positive count. For a move, the warning always
    // comes last.
    if (skipped_missing_date > 0)
        text += QStringLiteral("\n\n%1 tiedostoa ohitetaan puuttuvan kuvausajankohdan vuoksi ja lisätään raporttiin.")
                    .arg(format_number(skipped_missing_date));
    if (move)
        text += QStringLiteral("\n\nHUOM: Siirto poistaa alkuperäisen vasta onnistuneen siirron jälkeen. "
                               "Viimeisintä siirtoa voi yrittää kumota.");
    return text;
}

}  // namespace arkistomo
