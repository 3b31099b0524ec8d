#pragma once
// The checks a stored run state must pass before a resumed run may act on
// it. The file lies on the disk, where a power cut, a sync client or a
// hand may have changed it, and a resumed run writes where its records
// say and, in move mode, deletes originals: a target folder leading out of
// the destination or a mode the run does not know must stop it before it
// touches anything.

#include <QString>
#include <nlohmann/json.hpp>

namespace arkistomo {

/// True when a record's relative target folder stays inside the
/// destination: not absolute, no drive or stream colon, no "..".
bool target_stays_inside(const QString& relative_target);

/// What makes the state unsafe to resume, as a Finnish phrase ("tiedoston 3
/// kohdekansio …"), or empty when nothing does. Checks the mode, the
/// policies and the paths of every readable record; records that cannot be
/// read at all are left out of a resumed run anyway.
QString run_state_damage(const nlohmann::ordered_json& state);

/// The refusal shown for a damaged state of the destination, naming its file.
QString damaged_state_message(const QString& destination, const QString& damage);

}  // namespace arkistomo
