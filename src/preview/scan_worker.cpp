#include "preview/scan_worker.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <thread>

#include "catalogue/block_file.h"
#include "catalogue/capture_dates.h"
#include "catalogue/cloud_sidecar.h"
#include "catalogue/image_integrity.h"
#include "catalogue/image_metadata.h"
#include "catalogue/video_probe.h"
#include "common/error_text.h"
#include "common/ordered_parallel_map.h"
#include "common/text_pool.h"
#include "planning/target_layout.h"
#include "platform/file_times.h"
#include "platform/filesystem_path.h"
#include "vocabulary/policies.h"

namespace arkistomo {
namespace {

// Thrown inside the worker to end it at the cancel flag.
struct Cancelled {};

// How far apart a live photo's photo and video may be dated and still be
// one moment: any time zone's offset is less.
constexpr std::int64_t LIVE_PHOTO_WINDOW_US = 24LL * 3600 * 1'000'000;

class Scan {
public:
    Scan(const ScanOptions& options, const std::atomic<bool>& cancel, const ScanEventSink& post,
         const ScanEnvironment& environment)
        : options_(options), cancel_(cancel), post_(post), environment_(environment) {}

    std::shared_ptr<ScanResult> run() {
        collect();
        result_->total_media = static_cast<int>(paths_.size());
        if (paths_.empty()) result_->nothing_found = why_nothing_found(options_.source, options_.include_subfolders);
        count_names();
        const RecordList records = examine_all();
        pair_groups(records);
        for (const RecordPtr& record : records) finish(record);
        return result_;
    }

private:
    // Files are examined a few at a time, because reading a header spends
    // much of its time waiting on the disk (a network share above all);
    // records, counters and events still follow the enumeration order
    // exactly. The look-ahead watches the cancel flag too, so a cancelled
    // scan starts nothing new and its running reads give up. Each record
    // is put where the preview will keep it, so that no second copy of
    // every record waits for the last one.
    RecordList examine_all() {
        // A slow file (a large video on a share) should not stall the others,
        // so the look-ahead reaches far; a record ahead costs little.
        const unsigned threads = std::clamp(2 * std::thread::hardware_concurrency(), 2u, 8u);
        OrderedParallelMap<MediaRecord> examined(
            paths_.size(), [&](std::size_t i) { return examine(paths_[i]); }, threads, 512,
            &cancel_);
        RecordList records;
        records.reserve(paths_.size());
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            check_cancel();
            std::optional<MediaRecord> record = examined.next();
            if (!record) throw Cancelled{};  // the flag was set while waiting
            records.push_back(std::make_shared<MediaRecord>(std::move(*record)));
            share_texts(*records.back());
            count_examined(*records.back());
            const int index = static_cast<int>(i) + 1;
            if (index % 20 == 0 || index == result_->total_media)
                post_(ScanProgress{index, result_->total_media});
        }
        return records;
    }

    void check_cancel() const {
        if (cancel_.load()) throw Cancelled{};
    }

    void collect() {
        const QString error = iter_media_files(
            options_.source, options_.destination, options_.include_subfolders, options_.filter,
            [this](const QString& path) {
                check_cancel();
                paths_.push_back(path);
                if (paths_.size() % 500 == 0) post_(ScanCollecting{static_cast<int>(paths_.size())});
                return true;
            });
        if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    }

    void count_names() {
        for (const QString& path : paths_) ++name_counts_[QFileInfo(path).fileName().toLower()];
    }

    // Reads one file; touches no shared state, so several run at once.
    MediaRecord examine(const QString& path) const {
        MediaRecord record;
        record.source = path;
        record.media_type = media_type_for_path(path);
        record.date_source = DATE_SOURCE_MISSING;
        if (!is_exact_path(path)) return unusable_name(std::move(record));
        QFileInfo info(path);
        if (info.exists()) record.size_bytes = info.size();
        read_metadata(record);
        const DeviceName device = resolve_device_name(
            record.device_raw, path, options_.default_device, options_.device_aliases);
        record.device_name = device.device_name;
        record.device_source = device.device_source;
        if (!record.capture_date && record.media_type != MEDIA_SIDECAR) read_cloud_sidecar(record);
        if (!record.capture_date && record.media_type != MEDIA_SIDECAR) {
            record.capture_date = get_filename_datetime(path);
            if (record.capture_date) record.date_source = DATE_SOURCE_FILENAME;
        }
        if (record.capture_date && is_suspicious_date(record.capture_date))
            record.add_issue(ISSUE_SUSPICIOUS_DATE);
        if (name_counts_.value(info.fileName().toLower()) > 1) record.add_issue(ISSUE_DUPLICATE_NAME);
        // The walk gives paths below the resolved source, so the key needs
        // no resolving of its own.
        record.set_group_key_from_source();
        return record;
    }

    // A name that cannot be handed back to the system is never opened, not
    // even for its size: the file is listed with its issue, left out of
    // every run and paired with nothing. Its text keeps the bytes apart, so
    // two such names stay two records.
    static MediaRecord unusable_name(MediaRecord record) {
        record.add_issue(ISSUE_UNUSABLE_NAME);
        record.excluded_from_run = true;
        record.set_group_key(record.source);
        return record;
    }

    static bool has_unusable_name(const MediaRecord& record) {
        return record.has_issue(ISSUE_UNUSABLE_NAME);
    }

    void read_metadata(MediaRecord& record) const {
        if (record.media_type == MEDIA_IMAGE) read_image(record);
        else if (record.media_type == MEDIA_VIDEO)
            read_video(record);
    }

    // A photo-cloud export's JSON file beside the media file: after the
    // file's own metadata, before a date in its name.
    void read_cloud_sidecar(MediaRecord& record) const {
        const std::optional<LocalDateTime> date = sidecars_.date_for(record.source);
        if (!date) return;
        record.capture_date = date;
        record.date_source = DATE_SOURCE_CLOUD_SIDECAR;
        record.date_precision = PRECISION_DAY;
    }

    static bool is_heic(const MediaRecord& record) {
        const QString ext = media_extension(record.source);
        return ext == QLatin1String(".heic") || ext == QLatin1String(".heif");
    }

    static void read_image(MediaRecord& record) {
        // The metadata and the integrity check read one open of the file:
        // with a photo's reading this short, the open is a good part of it.
        BlockFile file(record.source);
        file.open_for_reading();
        ImageMetadata meta = get_image_metadata(file);
        for (const QString& issue : meta.issues) record.add_issue(issue);
        if (meta.issues.isEmpty() && image_is_truncated(file))
            record.add_issue(ISSUE_DAMAGED_IMAGE);
        record.width = meta.width;
        record.height = meta.height;
        record.device_raw = meta.device;
        if (meta.capture_date) {
            record.capture_date = meta.capture_date;
            record.date_source = DATE_SOURCE_EXIF;
        }
        if (meta.width && meta.height && *meta.width < 200 && *meta.height < 200)
            record.add_issue(ISSUE_SMALL_IMAGE);
    }

    void read_video(MediaRecord& record) const {
        if (!environment_.probe_video && !video_reader_available()) {
            record.add_issue(ISSUE_VIDEO_READER_MISSING);
            return;
        }
        VideoMetadata meta = environment_.probe_video
                                 ? environment_.probe_video(record.source, cancel_)
                                 : get_video_metadata(record.source, FFPROBE_TIMEOUT, &cancel_);
        record.device_raw = meta.device;
        if (meta.capture_date) {
            record.capture_date = meta.capture_date;
            record.date_source = DATE_SOURCE_VIDEO;
        } else {
            record.add_issue(ISSUE_VIDEO_METADATA);
        }
    }

    // The scan's counters, from what examining the file found. An unreadable
    // size is 0 and so adds nothing.
    void count_examined(const MediaRecord& record) {
        ScanResult& r = *result_;
        r.total_bytes += record.size_bytes;
        if (record.media_type == MEDIA_IMAGE) {
            ++r.image_count;
            if (is_heic(record)) ++r.heic_total;
            if (record.date_source == DATE_SOURCE_EXIF) {
                ++r.exif_count;
                if (is_heic(record)) ++r.heic_exif_count;
            }
        } else if (record.media_type == MEDIA_VIDEO) {
            ++r.video_count;
            if (record.date_source == DATE_SOURCE_VIDEO) ++r.video_metadata_count;
        } else if (record.media_type == MEDIA_RAW) {
            ++r.raw_count;
        } else {
            ++r.sidecar_count;
        }
        if (record.date_source == DATE_SOURCE_FILENAME) ++r.filename_date_count;
        if (record.date_source == DATE_SOURCE_CLOUD_SIDECAR) ++r.cloud_sidecar_count;
    }

    // RAW and sidecar files take what their group's image knows, a live
    // photo's video its photo's moment; images never take anything from
    // each other.
    //
    // Records are grouped by a hash of their key first, and only records
    // whose hashes meet compare their keys: a map of every record's key
    // would hold the library's paths once more just as the scan ends. Each
    // group touches only its own members, so the order groups are taken in
    // changes nothing; within a group the records keep the walk's order.
    void pair_groups(const RecordList& records) {
        std::vector<std::pair<std::size_t, MediaRecord*>> hashed;
        hashed.reserve(records.size());
        for (const RecordPtr& record : records)
            if (!has_unusable_name(*record)) hashed.emplace_back(qHash(record->group_key()), record.get());
        std::stable_sort(hashed.begin(), hashed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto run = hashed.begin(); run != hashed.end();) {
            const auto end = std::find_if(run, hashed.end(), [&](const auto& h) { return h.first != run->first; });
            for (const std::vector<MediaRecord*>& group : groups_by_key(run, end)) {
                pair_group(group);
                pair_live_photo(group);
            }
            run = end;
        }
    }

    // The records of one hash split by their exact keys, in order.
    template <typename Iterator>
    static std::vector<std::vector<MediaRecord*>> groups_by_key(Iterator begin, Iterator end) {
        if (std::next(begin) == end) return {{begin->second}};
        std::vector<std::pair<QString, std::vector<MediaRecord*>>> keyed;
        for (auto it = begin; it != end; ++it) {
            const QString key = it->second->group_key();
            auto same = std::find_if(keyed.begin(), keyed.end(), [&](const auto& k) { return k.first == key; });
            if (same == keyed.end()) same = keyed.insert(keyed.end(), {key, {}});
            same->second.push_back(it->second);
        }
        std::vector<std::vector<MediaRecord*>> groups;
        for (auto& entry : keyed) groups.push_back(std::move(entry.second));
        return groups;
    }

    // A phone's live photo is a photo and a short video of the same name.
    // The photo's time is the local clock; the video's is often UTC read as
    // a clock time, which would file the two under different days. When
    // the two times are less than a day apart they are one moment, and the
    // video follows its photo; further apart they are two recordings.
    void pair_live_photo(const std::vector<MediaRecord*>& members) {
        const MediaRecord* photo = nullptr;
        for (const MediaRecord* m : members)
            if (m->media_type == MEDIA_IMAGE && m->capture_date) {
                photo = m;
                break;
            }
        if (!photo) return;
        for (MediaRecord* m : members) {
            if (m->media_type != MEDIA_VIDEO || !m->capture_date) continue;
            const std::int64_t apart_us =
                std::abs(m->capture_date->epoch_us() - photo->capture_date->epoch_us());
            if (apart_us >= LIVE_PHOTO_WINDOW_US) continue;
            uncount_date_source(*m);
            m->capture_date = photo->capture_date;
            m->date_precision = photo->date_precision;
            m->date_source = DATE_SOURCE_LIVE_PHOTO;
            m->add_issue(ISSUE_LIVE_PHOTO_DATE);
            if (photo->device_known()) {
                m->device_name = photo->device_name;
                m->device_source = DEVICE_SOURCE_PAIRED;
            }
            ++result_->live_photo_count;
        }
    }

    // A video that takes its photo's date no longer counts under the
    // source it was first dated from.
    void uncount_date_source(const MediaRecord& video) {
        ScanResult& r = *result_;
        if (video.date_source == DATE_SOURCE_VIDEO) --r.video_metadata_count;
        if (video.date_source == DATE_SOURCE_FILENAME) --r.filename_date_count;
        if (video.date_source == DATE_SOURCE_CLOUD_SIDECAR) --r.cloud_sidecar_count;
    }

    static void pair_group(const std::vector<MediaRecord*>& members) {
        const MediaRecord* date_anchor = nullptr;
        const MediaRecord* device_anchor = nullptr;
        bool has_image = false, has_raw = false;
        for (const MediaRecord* m : members) {
            if (m->media_type == MEDIA_RAW) has_raw = true;
            if (m->media_type != MEDIA_IMAGE) continue;
            has_image = true;
            if (!date_anchor && m->capture_date) date_anchor = m;
            if (!device_anchor && m->device_known()) device_anchor = m;
        }
        for (MediaRecord* m : members) {
            if (m->media_type != MEDIA_RAW && m->media_type != MEDIA_SIDECAR) continue;
            if (m->media_type == MEDIA_RAW && !has_image) m->add_issue(ISSUE_RAW_WITHOUT_PARTNER);
            if (m->media_type == MEDIA_SIDECAR && !has_image && !has_raw) m->add_issue(ISSUE_SIDECAR_ORPHAN);
            inherit(*m, date_anchor, device_anchor);
        }
    }

    static void inherit(MediaRecord& m, const MediaRecord* date_anchor, const MediaRecord* device_anchor) {
        if (!m.capture_date && date_anchor) {
            m.capture_date = date_anchor->capture_date;
            m.date_precision = date_anchor->date_precision;
            m.date_source = DATE_SOURCE_PAIRED;
            m.add_issue(ISSUE_PAIR_METADATA);
        }
        if (!m.device_known() && device_anchor) {
            m.device_name = device_anchor->device_name;
            m.device_source = DEVICE_SOURCE_PAIRED;
        }
    }

    void finish(const RecordPtr& shared) {
        MediaRecord& r = *shared;
        if (has_unusable_name(r)) {
            count_issue(result_->issue_counts, ISSUE_UNUSABLE_NAME);
            result_->skipped_missing_date.push_back(shared);
            return;
        }
        if (!r.device_known()) r.add_issue(ISSUE_UNKNOWN_DEVICE);
        if (!r.capture_date) apply_fallback(r);
        share_texts(r);
        if (r.capture_date) {
            r.relative_target = texts_.shared(build_relative_target(
                *r.capture_date, options_.structure_policy, r.date_precision, options_.month_format,
                options_.device_grouping, r.device_name, options_.separate_media, r.media_type));
            result_->records.push_back(shared);
        } else if (options_.fallback_policy == FALLBACK_UNCERTAIN) {
            r.relative_target = texts_.shared(build_uncertain_target(
                options_.device_grouping, r.device_name, options_.separate_media, r.media_type));
            result_->records.push_back(shared);
            ++result_->uncertain_count;
        } else {
            result_->skipped_missing_date.push_back(shared);
        }
        for (const QString& issue : r.issues) count_issue(result_->issue_counts, issue);
    }

    // The examining threads made each record's texts on their own; a
    // library repeats them, and the records keep them for as long as the
    // preview is open. Shared as each record arrives and once more when it
    // is finished, since pairing and the fallback add issues.
    void share_texts(MediaRecord& record) {
        record.device_raw = texts_.shared(record.device_raw);
        record.device_name = texts_.shared(record.device_name);
        record.issues = texts_.shared(record.issues);
    }

    void apply_fallback(MediaRecord& record) {
        if (options_.fallback_policy == FALLBACK_FILE_DATE) {
            if (auto modified = file_modified_local(record.source)) {
                record.capture_date = modified;
                record.date_source = DATE_SOURCE_FILE;
                record.date_precision = PRECISION_DAY;
                ++result_->file_date_count;
                return;
            }
        }
        record.add_issue(ISSUE_MISSING_DATE);
    }

    const ScanOptions& options_;
    const std::atomic<bool>& cancel_;
    const ScanEventSink& post_;
    const ScanEnvironment& environment_;
    std::shared_ptr<ScanResult> result_ = std::make_shared<ScanResult>();
    std::vector<QString> paths_;
    QHash<QString, int> name_counts_;
    mutable CloudSidecars sidecars_;  // itself safe for the examining threads
    TextPool texts_;                  // only finish() uses it, on the scan's own thread
};

}  // namespace

void scan_worker(const ScanOptions& options, const PreviewSignature& signature,
                 const std::atomic<bool>& cancel, const ScanEventSink& post,
                 const ScanEnvironment& environment) {
    try {
        auto result = Scan(options, cancel, post, environment).run();
        post(ScanDone{std::move(result), signature});
    } catch (const Cancelled&) {
        post(ScanCancelled{});
    } catch (const std::exception& error) {
        post(WorkerError{QStringLiteral("Esikatselu epäonnistui: ") + error_text(error)});
    } catch (...) {
        post(WorkerError{QStringLiteral("Esikatselu epäonnistui: tuntematon virhe")});
    }
}

}  // namespace arkistomo
