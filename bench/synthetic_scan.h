#pragma once
// For the benchmarks of the window: a finished scan made up in memory, whose
// file names, dates, devices, targets and issues vary as in a real library,
// and the services of a window that leaves the user's settings alone.

#include <QTemporaryDir>
#include <memory>

#include "catalogue/media_record.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

inline std::shared_ptr<ScanResult> synthetic_result(int count) {
    auto result = std::make_shared<ScanResult>();
    const QString devices[] = {QStringLiteral("Sony a6700"), QStringLiteral("Google Pixel 7"),
                               UNKNOWN_DEVICE};
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>();
        record->source = QStringLiteral("/kuvat/kansio_%1/IMG_%2.JPG")
                             .arg(i / 500)
                             .arg(i, 6, 10, QLatin1Char('0'));
        record->media_type = i % 10 == 0 ? MEDIA_VIDEO : MEDIA_IMAGE;
        record->capture_date =
            LocalDateTime::from_parts(2015 + i % 10, 1 + i % 12, 1 + i % 28, 12, 0, 0);
        record->date_source = DATE_SOURCE_EXIF;
        record->device_name = devices[i % 3];
        record->relative_target =
            QStringLiteral("%1/%2").arg(2015 + i % 10).arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        record->size_bytes = 3'000'000 + i;
        if (i % 7 == 0) record->add_issue(ISSUE_UNKNOWN_DEVICE);
        if (i % 13 == 0) record->add_issue(ISSUE_DUPLICATE_NAME);
        for (const QString& issue : record->issues) count_issue(result->issue_counts, issue);
        result->total_bytes += record->size_bytes;
        result->records.push_back(record);
    }
    result->total_media = count;
    result->image_count = count - count / 10;
    result->video_count = count / 10;
    return result;
}

/// A settings file of its own in `folder`: a measurement neither reads nor
/// changes the settings of the person running it.
inline WindowServices bench_window_services(const QTemporaryDir& folder) {
    WindowServices services;
    services.settings_path = folder.filePath(QStringLiteral("asetukset.json"));
    return services;
}

}  // namespace arkistomo
