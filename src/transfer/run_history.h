#pragma once
// The run history of a destination: the last hundred runs, newest first,
// and the result message shown when a run ends.

#include "transfer/sort_result.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace arkistomo {

inline constexpr int HISTORY_LIMIT = 100;

/// report folder / "ajohistoria.json"; creates the report folder.
QString history_path(const QString& destination);

/// The object entries of the stored array, in stored order; empty for a
/// missing or broken file. Creates nothing. Never throws.
std::vector<nlohmann::ordered_json> load_history(const QString& destination);

/// Whether the stored history holds an entry, read only as far as its
/// first entry. Creates nothing. Never throws.
bool history_has_entries(const QString& destination);

/// Writes the first hundred entries. Throws on failure.
void write_history(const QString& destination, const std::vector<nlohmann::ordered_json>& entries);

/// The history entry of a finished run. `mode` is the window's mode option
/// and `settings` its settings payload when the entry is written.
nlohmann::ordered_json history_entry(const SortResult& result, const QString& mode,
                                     const nlohmann::ordered_json& settings);

/// Puts the run's entry in front of its destination's history. Failures are
/// ignored: the result dialog must follow whatever happens here.
void record_history(const SortResult& result, const QString& mode, const nlohmann::ordered_json& settings);

/// Puts each entry whose "id" the history does not hold yet in front of
/// the destination's history, the entries taken oldest first so that the
/// newest ends first. An entry that a run wrote down before it was killed,
/// before or after writing it into the history, so ends there exactly once.
/// Only for a holder of the destination's lock. False when the history
/// could not be written (a full disk); never throws.
bool add_history_entries(const QString& destination, const std::vector<nlohmann::ordered_json>& entries);

/// The text of the result dialog and whether it is a warning.
struct SortResultMessage {
    QString text;
    bool warning = false;
};
SortResultMessage sort_result_message(const SortResult& result);

}  // namespace arkistomo
