#pragma once
// Where in the destination folder a media file goes and under which name.
//
// A target folder is a path relative to the destination: year, month and
// optionally day folders, optionally a device folder before or after them,
// optionally an images/videos folder at the end; undated files go under
// one uncertain folder instead of being guessed into a month. Stateless.

#include "catalogue/media_record.h"
#include "common/local_datetime.h"
#include "vocabulary/vocabulary.h"

#include <QString>
#include <array>

namespace arkistomo {

/// Month names in month order, for the month folders.
inline const std::array<QString, 12> FINNISH_MONTHS = {
    QStringLiteral("Tammikuu"), QStringLiteral("Helmikuu"),  QStringLiteral("Maaliskuu"),
    QStringLiteral("Huhtikuu"), QStringLiteral("Toukokuu"),  QStringLiteral("Kesäkuu"),
    QStringLiteral("Heinäkuu"), QStringLiteral("Elokuu"),    QStringLiteral("Syyskuu"),
    QStringLiteral("Lokakuu"),  QStringLiteral("Marraskuu"), QStringLiteral("Joulukuu")};

/// The folder of a date known only to the year.
inline const QString UNKNOWN_MONTH_FOLDER = QStringLiteral("Tuntematon kuukausi");
/// The first folder of every undated file.
inline const QString UNCERTAIN_FOLDER = QStringLiteral("Päivämäärä epävarma");

/// "06" for month format "number" (and any unknown format), "06 Kesäkuu"
/// for "number_name", "Kesäkuu" for "name".
QString month_folder_name(const LocalDateTime& date, const QString& month_format);

/// The target folder of a dated file, joined with the native separator.
/// A day folder comes only with the structure "year_month_day" and the
/// precision "day"; a date of precision "year" goes to the unknown-month
/// folder. Device grouping "date_device" puts the device folder after the
/// date folders, "device_date" before them, anything else leaves it out.
QString build_relative_target(const LocalDateTime& date, const QString& structure_policy,
                              const QString& date_precision = PRECISION_DAY,
                              const QString& month_format = QStringLiteral("number"),
                              const QString& device_grouping = QStringLiteral("none"),
                              const QString& device_name = UNKNOWN_DEVICE,
                              bool separate_media = false,
                              const QString& media_type = MEDIA_IMAGE);

/// The target folder of an undated file: always below the uncertain folder,
/// then the device folder when any grouping is chosen, then the media folder.
QString build_uncertain_target(const QString& device_grouping, const QString& device_name,
                               bool separate_media, const QString& media_type);

/// The name the file is written under. "original", or a record without a
/// date, keeps the source's own name; "date" puts the date in front of the
/// folder-safe base name and "date_device" the date and the device. The
/// time of day never enters the name; the extension is kept as written.
QString planned_filename(const MediaRecord& record, const QString& rename_policy);

}  // namespace arkistomo
