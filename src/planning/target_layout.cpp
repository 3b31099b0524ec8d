/*
 * Builds the relative target folder of a file and the name it is written under. date_folders gives
 * year, month and maybe day; build_relative_target puts the device folder before or after them and
 * the media folder last, and join_folders joins them with the native separator. Undated files
 * start from the uncertain folder instead. planned_filename puts the date, at the record's
 * precision, and maybe the device in front of the cleaned base name.
 */
#include "planning/target_layout.h"

#include "catalogue/device_names.h"
#include "catalogue/media_discovery.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace arkistomo {

namespace {

// Pads to two digits, e.g. 6 gives "06".
QString two_digits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString device_folder(const QString& device_name) {
    // The name is made folder-safe by clean_folder_component, with UNKNOWN_DEVICE passed as its
    // fallback.
    return clean_folder_component(device_name, UNKNOWN_DEVICE);
}

/// The images/videos folder; a type of its own keeps its own name.
QString media_folder(const QString& media_type) {
    const bool known = media_type == MEDIA_IMAGE || media_type == MEDIA_RAW ||
                       media_type == MEDIA_SIDECAR || media_type == MEDIA_VIDEO;
    // A type outside the four is used as written, as the folder name.
    return known ? media_folder_label(media_type) : media_type;
}

QString join_folders(const QStringList& folders) { return folders.join(QDir::separator()); }

QStringList date_folders(const LocalDateTime& date, const QString& structure_policy,
                         const QString& date_precision, const QString& month_format) {
    const QString year = QString::number(date.year());
    // Year precision gets no real month, e.g. 2019 gives {"2019", "Tuntematon kuukausi"}.
    if (date_precision == PRECISION_YEAR) return {year, UNKNOWN_MONTH_FOLDER};
    QStringList folders{year, month_folder_name(date, month_format)};
    // A day folder needs both conditions: month precision under "year_month_day" still gives only
    // year and month.
    if (structure_policy == QStringLiteral("year_month_day") && date_precision == PRECISION_DAY)
        folders.append(two_digits(date.day()));
    return folders;
}

/// The date as the file name carries it, as precise as the record's date.
QString date_text(const LocalDateTime& date, const QString& precision) {
    // The year is padded to four digits, e.g. 987 gives "0987".
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    if (precision == PRECISION_YEAR) return year;
    if (precision == PRECISION_MONTH) return year + u'-' + two_digits(date.month());
    return year + u'-' + two_digits(date.month()) + u'-' + two_digits(date.day());
}

}  // namespace

QString month_folder_name(const LocalDateTime& date, const QString& month_format) {
    // month() must be 1 to 12; at() throws std::out_of_range otherwise.
    const QString& name = FINNISH_MONTHS.at(static_cast<std::size_t>(date.month() - 1));
    if (month_format == QStringLiteral("name")) return name;
    if (month_format == QStringLiteral("number_name")) return two_digits(date.month()) + u' ' + name;
    return two_digits(date.month());
}

QString build_relative_target(const LocalDateTime& date, const QString& structure_policy,
                              const QString& date_precision, const QString& month_format,
                              const QString& device_grouping, const QString& device_name,
                              bool separate_media, const QString& media_type) {
    QStringList folders = date_folders(date, structure_policy, date_precision, month_format);
    // With day precision, "date_device" gives year, month, day, device; "device_date" gives
    // device, year, month, day.
    if (device_grouping == QStringLiteral("date_device"))
        folders.append(device_folder(device_name));
    else if (device_grouping == QStringLiteral("device_date"))
        folders.prepend(device_folder(device_name));
    if (separate_media) folders.append(media_folder(media_type));
    return join_folders(folders);
}

QString build_uncertain_target(const QString& device_grouping, const QString& device_name,
                               bool separate_media, const QString& media_type) {
    QStringList folders{UNCERTAIN_FOLDER};
    // Here any grouping other than "none" adds the device folder, while dated targets add it only
    // for the two named groupings.
    if (device_grouping != QStringLiteral("none")) folders.append(device_folder(device_name));
    if (separate_media) folders.append(media_folder(media_type));
    return join_folders(folders);
}

QString planned_filename(const MediaRecord& record, const QString& rename_policy) {
    const QString file_name = QFileInfo(record.source).fileName();
    // A record without a capture date keeps its own name under every policy.
    if (rename_policy == QStringLiteral("original") || !record.capture_date) return file_name;
    QString prefix = date_text(*record.capture_date, record.date_precision);
    if (rename_policy == QStringLiteral("date_device"))
        prefix += u'_' + device_folder(record.device_name).replace(u' ', u'-');
    const QString name_part =
        clean_folder_component(name_without_extension(file_name), QStringLiteral("tiedosto"));
    // E.g. a day-precision date of 2021-06-15 under "date" gives "2021-06-15_", then the cleaned
    // base name, then the extension as the source wrote it.
    return prefix + u'_' + name_part + extension_as_written(file_name);
}

}  // namespace arkistomo
