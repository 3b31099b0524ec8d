#pragma once
// The run-state file that lets an interrupted sort run continue later,
// and the test of whether a stored state can be resumed.
//
// The sort run writes the file through atomic_json_write; the
// user-interface thread may read it at the same time and always sees a
// complete file.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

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

/// The stored state when it can be resumed: an object whose "status" is
/// "running", "cancelled" or "error", whose "records" is an array and whose
/// "next_index" is smaller than the number of records. None for a missing,
/// unreadable or malformed file. Only reads (no report folder is made for
/// a destination that the user is still typing) and never throws.
std::optional<nlohmann::ordered_json> load_resume_state(const QString& destination);

}  // namespace arkistomo
