#pragma once
// The run-state file that lets an interrupted sort run continue later,
// and the test of whether a stored state can be resumed.
//
// The sort run writes the file through atomic_json_write; the
// user-interface thread may read it at the same time and always sees a
// complete file.

#include "catalogue/media_record.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

struct JournalContents;

class JsonObjectStream;

// Values of the state's "status".
inline const QString RUN_STATUS_RUNNING = QStringLiteral("running");
inline const QString RUN_STATUS_CANCELLED = QStringLiteral("cancelled");
inline const QString RUN_STATUS_ERROR = QStringLiteral("error");

/// report folder / "kesken_oleva_ajo.json"; creates the report folder.
QString run_state_path(const QString& destination);

/// The stored "next_index": missing, null or "" count as 0; otherwise a
/// whole number or a text holding one. None for anything else, a negative
/// number included (it cannot count handled records).
std::optional<std::int64_t> stored_next_index(const nlohmann::ordered_json& state);

/// The run-state file as a run keeps it: the small header in memory, the
/// record list rendered from the run's own records only while the file is
/// written. A 20 000-record state then costs no memory between writes
/// instead of a JSON tree many times the file's size, and the file written
/// is exactly what json_text of the whole state would give.
///
/// The records (a vector or a stored JSON list) must outlive the document.
class RunStateDocument {
public:
    /// A new run's state: `header` holds every key but "records" in file
    /// order, with "records" as a placeholder (null) in its place.
    RunStateDocument(nlohmann::ordered_json header, const std::vector<MediaRecord>& records);
    /// A stored state (a resumed run), records kept exactly as stored.
    explicit RunStateDocument(const nlohmann::ordered_json& stored);

    nlohmann::ordered_json& header() { return header_; }

    /// Writes the file atomically: exactly what json_text of the whole
    /// state would give.
    void write(const QString& path) const;

private:
    void write_records(JsonObjectStream& stream) const;

    nlohmann::ordered_json header_;
    const std::vector<MediaRecord>* records_ = nullptr;
    const nlohmann::ordered_json* stored_records_ = nullptr;
};

/// Sets "updated_at" where a run would have put it: right after
/// "next_index" when the state has none yet, in place otherwise.
void set_updated_at(nlohmann::ordered_json& state, const std::string& when);

/// The stored state when it can be resumed: an object whose "status" is
/// "running", "cancelled" or "error", whose "records" is an array and whose
/// "next_index" is smaller than the number of records. None for a missing,
/// unreadable or malformed file. "next_index" and "updated_at" are first
/// brought up to date from the run's journal, so a state never claims less
/// than what was done; a state whose every record is handled stays
/// resumable while its journal holds rows that no report has yet (a run
/// killed before its reports and manifest were written). None for the
/// state of a run whose journal says it completed. Only reads (no report folder is made for
/// a destination that the user is still typing) and never throws.
std::optional<nlohmann::ordered_json> load_resume_state(const QString& destination);

/// The same test without building the state's tree (a state holds every
/// record of the run): the number of records left when the stored run can
/// be resumed, none when it cannot. Never throws.
std::optional<std::int64_t> resumable_remaining(const QString& destination);

/// True when the stored run handled every one of its records and its
/// journal holds no row that a written report lacks: a run killed after its
/// reports and before it could say it was over. Nothing of it is left to
/// resume. False for a missing, unreadable or malformed state. Never throws.
bool stored_run_fully_reported(const QString& destination, const JournalContents& journal);

}  // namespace arkistomo
