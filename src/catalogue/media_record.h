#pragma once
// The media record, the unit that flows from the scan through planning,
// review and the sort run into the reports, and the outcome of one scan.
//
// Plain values. A record is written by the scan worker while it builds it
// and, after the hand-over, only on the user-interface thread.

#include "catalogue/nothing_found.h"
#include "common/local_datetime.h"
#include "vocabulary/vocabulary.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace arkistomo {

struct MediaRecord {
    QString source;                              ///< absolute, native separators
    QString media_type;                          ///< one of the media type names
    std::optional<LocalDateTime> capture_date;   ///< absent: unknown
    QString date_source;                         ///< one of the date-source texts
    QString relative_target;                     ///< below the destination, native separators
    std::int64_t size_bytes = 0;
    std::optional<int> width;
    std::optional<int> height;
    QStringList issues;
    QString date_precision = PRECISION_DAY;
    QString device_raw;
    QString device_name = UNKNOWN_DEVICE;
    QString device_source = DEVICE_SOURCE_UNKNOWN;
    QString group_key_text;  ///< see group_key(): only a key not made from the source
    bool excluded_from_run = false;
    bool group_key_from_source = false;

    /// Adds the issue unless the record already carries it.
    void add_issue(const QString& issue) {
        if (!issues.contains(issue)) issues.append(issue);
    }
    bool has_issue(const QString& issue) const { return issues.contains(issue); }
    bool device_known() const { return device_name != UNKNOWN_DEVICE; }

    /// The key that ties a photo to its RAW and XMP files; empty for none.
    /// A scanned file's key is its source path without the extension,
    /// casefolded: that one is made from the source when asked for rather
    /// than kept, or a library's records would hold every path twice.
    QString group_key() const;
    /// The key made from the source, as the scan gives it.
    void set_group_key_from_source() {
        group_key_from_source = true;
        group_key_text.clear();
    }
    /// A key as given (a stored record's, a name that cannot be opened);
    /// the source must be set first.
    void set_group_key(const QString& key);
};

/// Preview lists hold shared records: a correction moves the same record
/// between lists and windows keep references to it.
using RecordPtr = std::shared_ptr<MediaRecord>;
using RecordList = std::vector<RecordPtr>;

/// Issue text and count, in order of first occurrence.
using IssueCounts = std::vector<std::pair<QString, int>>;

struct ScanResult {
    RecordList records;
    RecordList skipped_missing_date;
    int total_media = 0;
    int image_count = 0;
    int raw_count = 0;
    int sidecar_count = 0;
    int video_count = 0;
    int exif_count = 0;
    int video_metadata_count = 0;
    int file_date_count = 0;
    int filename_date_count = 0;
    int cloud_sidecar_count = 0;  ///< dated by a photo-cloud export's JSON file
    int live_photo_count = 0;     ///< videos dated by their live photo
    int manual_date_count = 0;
    int uncertain_count = 0;
    int heic_total = 0;
    int heic_exif_count = 0;
    std::int64_t total_bytes = 0;
    IssueCounts issue_counts;
    /// Why no media file was found, when none was: the scan looks while it
    /// is off the window's thread anyway.
    std::optional<NothingFound> nothing_found;
};

/// Adds one to the count of the issue, keeping first-occurrence order.
void count_issue(IssueCounts& counts, const QString& issue);

}  // namespace arkistomo
