#pragma once
// What one handled record adds to a run's result: its report row, its
// counters, its failure line and, for a move, its manifest entry.
//
// The live run and a resumed run replaying the journal of an earlier one
// both go through here, so a record counts the same whichever run
// handled it.

#include "catalogue/media_record.h"
#include "transfer/move_manifest.h"
#include "transfer/report_spool.h"
#include "transfer/run_journal.h"
#include "transfer/run_reports.h"
#include "transfer/sort_result.h"

#include <vector>

namespace arkistomo {

/// A run's growing outputs.
struct RunOutputs {
    SortResult& result;
    ReportSpool& rows;
    std::vector<ManifestEntry>& manifest;
};

void apply_outcome(const JournalEntry& entry, const MediaRecord& record, RunOutputs outputs);

/// The manifest entry of a journal's "moved" line.
ManifestEntry manifest_entry(const JournalEntry& entry);

/// Turns a move into a verified copy whose original was kept, for `reason`.
void mark_original_kept(JournalEntry& entry, const QString& source_path, const QString& reason);

}  // namespace arkistomo
