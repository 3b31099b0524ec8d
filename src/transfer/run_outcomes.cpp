/*
 * Turns one handled journal entry into a run's outputs. apply_outcome raises the result counters
 * that match the entry's outcome, adds its failure line when there is one, and always adds exactly
 * one report row. A moved entry also adds a manifest entry built by manifest_entry. An entry
 * rewritten by mark_original_kept then counts as verified but not moved, and it adds no manifest
 * entry.
 */
#include "transfer/run_outcomes.h"

#include "transfer/report_row.h"

#include <QFileInfo>

namespace arkistomo {

void apply_outcome(const JournalEntry& e, const MediaRecord& record, RunOutputs out) {
    SortResult& r = out.result;
    switch (e.outcome) {
        case JournalOutcome::copied:
            ++r.copied;
            ++r.verified;
            break;
        case JournalOutcome::moved:
            ++r.moved;
            ++r.verified;
            out.manifest.push_back(manifest_entry(e));
            break;
        case JournalOutcome::verification_failed:
            ++r.verification_failed;
            break;
        // The copy was verified but the original stayed, so only "verified" rises; there is no
        // "moved" count and no manifest entry.
        case JournalOutcome::delete_failed:
            ++r.verified;
            break;
        case JournalOutcome::duplicate_skipped:
            ++r.duplicate_skipped;
            break;
        case JournalOutcome::only_new_skipped:
            ++r.only_new_skipped;
            break;
        // These outcomes change no counter, yet a failed entry still contributes its failure line
        // and its row below.
        case JournalOutcome::resume_skipped:
        case JournalOutcome::failed:
            break;
    }
    if (!e.failure.isEmpty()) r.failures << e.failure;
    out.rows.push_back(report_row(e.action, record, e.target, e.note, e.target_name, e.verification));
}

ManifestEntry manifest_entry(const JournalEntry& e) {
    return {e.source, e.target, e.target_size, e.target_sha256};
}

void mark_original_kept(JournalEntry& e, const QString& source_path, const QString& reason) {
    // Named first: the path may be the entry's own source, cleared below.
    const QString name = QFileInfo(source_path).fileName();
    e.outcome = JournalOutcome::delete_failed;
    e.action = ACTION_ERROR;
    e.source.clear();
    e.note = QStringLiteral("Varmennettu kopio onnistui, mutta alkuperäistä ei poistettu: ") + reason;
    e.failure = name + QStringLiteral(": alkuperäisen poisto epäonnistui (") + reason + ')';
}

}  // namespace arkistomo
