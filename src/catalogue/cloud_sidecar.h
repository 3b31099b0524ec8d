#pragma once
// Photo-cloud exports put a small JSON file beside each media file that
// holds its capture time, because many exported files (edited copies,
// messaging-app pictures, screenshots) carry no date of their own and every
// exported file's modification time is the day of the export.
//
// The sidecar of "IMG_1234.JPG" is "IMG_1234.JPG.json", or in newer exports
// "IMG_1234.JPG.supplemental-metadata.json". Long names are cut to a fixed
// length (the "supplemental-metadata" part first), and a duplicate's counter
// moves behind the extension: "IMG_1234(1).JPG" has "IMG_1234.JPG(1).json".

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

#include "common/local_datetime.h"

namespace arkistomo {

/// The sidecar among `json_names` (file names ending in ".json", case
/// ignored) for the media file named `media_name`, or "" when there is
/// none. An exact name wins over a cut one; two cut names that fit equally
/// well give none.
QString find_cloud_sidecar(const QString& media_name, const QStringList& json_names);

/// The capture time that a sidecar file holds ("photoTakenTime", else
/// "creationTime": seconds since 1970 in UTC), in the computer's local time
/// with that date's daylight-saving rule. Nothing for a file that is not a
/// small regular file of JSON with such a time. Never throws.
std::optional<LocalDateTime> read_cloud_sidecar_date(const QString& path);

/// The sidecar date of a media file, looking at each folder's JSON files at
/// most once per scan. Any thread may ask.
class CloudSidecars {
public:
    std::optional<LocalDateTime> date_for(const QString& media_path);

private:
    std::shared_ptr<const QStringList> json_names_in(const QString& folder);

    std::mutex mutex_;
    QHash<QString, std::shared_ptr<const QStringList>> folders_;
};

}  // namespace arkistomo
