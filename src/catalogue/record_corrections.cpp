/*
 * Applies the preview's manual corrections to shared records: setting a date or device, or
 * clearing the date. Each changed record gets its target replanned through the caller's planner.
 * Records move from the skipped-missing-date list to the transferable list as the correction
 * requires. Records are matched by pointer, so a record moves between lists as the same object.
 */
#include "catalogue/record_corrections.h"

#include <QSet>
#include <algorithm>

namespace arkistomo {

namespace {

// Takes the records out of the skipped list and appends them to the
// transferable ones; a record that is not skipped stays where it is.
void move_to_records(const RecordList& moving, PreviewLists& lists) {
    // Each record costs a linear search of the skipped list, and moved records are appended in the
    // order given.
    for (const RecordPtr& record : moving) {
        auto& skipped = lists.skipped_missing_date;
        const auto it = std::find(skipped.begin(), skipped.end(), record);
        if (it == skipped.end()) continue;
        skipped.erase(it);
        lists.records.push_back(record);
    }
}

}  // namespace

void set_manual_date(MediaRecord& record, const ManualDate& date) {
    record.capture_date = date.date;
    record.date_source = DATE_SOURCE_MANUAL;
    record.date_precision = date.precision;
    // removeAll drops every copy of the issue, not only the first.
    record.issues.removeAll(ISSUE_MISSING_DATE);
}

void set_manual_device(MediaRecord& record, const QString& device) {
    record.device_name = device;
    record.device_source = DEVICE_SOURCE_MANUAL;
    record.issues.removeAll(ISSUE_UNKNOWN_DEVICE);
}

void clear_capture_date(MediaRecord& record) {
    record.capture_date.reset();
    record.date_source = DATE_SOURCE_MISSING;
    record.date_precision = PRECISION_UNKNOWN;
    // add_issue keeps the issue from being listed twice when it is already there.
    record.add_issue(ISSUE_MISSING_DATE);
}

// Keeps the first record for each source path, in input order: A(/x), B(/y), C(/x) gives A, B.
RecordList unique_by_source(const RecordList& records) {
    RecordList unique;
    QSet<QString> seen;
    for (const RecordPtr& record : records) {
        if (seen.contains(record->source)) continue;
        seen.insert(record->source);
        unique.push_back(record);
    }
    return unique;
}

// Adds records from either list whose non-empty group key matches a chosen one. For example, a
// chosen IMG_1.JPG pulls in IMG_1.CR2 and IMG_1.xmp. Records with an empty key are never added.
RecordList with_pair_partners(const RecordList& chosen, const PreviewLists& lists) {
    RecordList result = chosen;
    QSet<QString> keys;
    for (const RecordPtr& record : chosen)
        if (const QString key = record->group_key(); !key.isEmpty()) keys.insert(key);
    if (keys.isEmpty()) return result;
    for (const RecordList* list : {&lists.records, &lists.skipped_missing_date})
        for (const RecordPtr& record : *list)
            if (keys.contains(record->group_key()) && !list_holds(result, record))
                result.push_back(record);
    return result;
}

void apply_record_correction(const RecordList& chosen, const RecordCorrection& correction,
                             PreviewLists lists, const TargetPlanner& plan_target) {
    RecordList newly_dated;
    for (const RecordPtr& record : chosen) {
        if (correction.date) set_manual_date(*record, *correction.date);
        if (correction.device) set_manual_device(*record, *correction.device);
        // Replanned after the date and device are set, because the planner reads them.
        record->relative_target = plan_target(*record);
        // Only a record still in the skipped list that now has a date moves, so a device-only
        // correction leaves an undated record skipped.
        if (record->capture_date && list_holds(lists.skipped_missing_date, record))
            newly_dated.push_back(record);
    }
    move_to_records(newly_dated, lists);
}

void apply_device_to_records(const RecordList& chosen, const QString& device,
                             const TargetPlanner& plan_target) {
    for (const RecordPtr& record : chosen) {
        set_manual_device(*record, device);
        record->relative_target = plan_target(*record);
    }
}

void mark_records_uncertain(const RecordList& chosen, PreviewLists lists,
                            const TargetPlanner& plan_target) {
    for (const RecordPtr& record : chosen) {
        clear_capture_date(*record);
        record->relative_target = plan_target(*record);
    }
    // Chosen records found in the skipped list move to the transferable list even though they are
    // now undated; others stay where they are.
    move_to_records(chosen, lists);
}

// Compares pointers, not sources.
bool list_holds(const RecordList& list, const RecordPtr& record) {
    return std::find(list.begin(), list.end(), record) != list.end();
}

}  // namespace arkistomo
