#pragma once
// What a correction by the user changes in the records of the preview:
// a manual date, a manual device, marking a date uncertain, and moving a
// record between the two preview lists. Only in-memory records change;
// the media files are never touched.
//
// The target folder depends on the window's current options, so the
// caller passes the function that plans it.

#include <QString>
#include <functional>
#include <optional>

#include "catalogue/manual_date.h"
#include "catalogue/media_record.h"

namespace arkistomo {

/// Plans a record's target folder from the current options.
using TargetPlanner = std::function<QString(const MediaRecord& record)>;

/// The two preview lists: files that will be transferred and files left
/// out for lack of a date.
struct PreviewLists {
    RecordList& records;
    RecordList& skipped_missing_date;
};

/// What the date editor sets; an absent part is left as it is.
struct RecordCorrection {
    std::optional<ManualDate> date;
    std::optional<QString> device;  ///< already made folder-safe, not empty
};

/// Sets the user's date: date, source, precision; the missing-date issue
/// goes, every other issue stays.
void set_manual_date(MediaRecord& record, const ManualDate& date);

/// Sets the user's device name; the unknown-device issue goes.
void set_manual_device(MediaRecord& record, const QString& device);

/// Forgets the date: the record counts as undated by the user's choice.
void clear_capture_date(MediaRecord& record);

/// The records, each source path once, first occurrence kept, order kept.
RecordList unique_by_source(const RecordList& records);

/// The chosen records followed by every record of either list that shares
/// a non-empty pairing key with one of them, each record once.
RecordList with_pair_partners(const RecordList& chosen, const PreviewLists& lists);

/// Applies the correction to each chosen record in order, plans its target
/// again, and moves the records that now have a date out of the skipped
/// list to the end of the transferable records, in the same order.
void apply_record_correction(const RecordList& chosen, const RecordCorrection& correction,
                             PreviewLists lists, const TargetPlanner& plan_target);

/// Sets the device on each record and plans its target again.
void apply_device_to_records(const RecordList& chosen, const QString& device,
                             const TargetPlanner& plan_target);

/// Marks each record undated, plans its uncertain-date target and moves a
/// skipped record to the end of the transferable records, so that the run
/// files it in the uncertain-date folder whatever the missing-date policy.
void mark_records_uncertain(const RecordList& chosen, PreviewLists lists,
                            const TargetPlanner& plan_target);

/// Whether the record is one of the list's objects (not merely equal).
bool list_holds(const RecordList& list, const RecordPtr& record);

}  // namespace arkistomo
