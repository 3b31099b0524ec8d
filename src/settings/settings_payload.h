#pragma once
// The settings payload: the twenty options as the settings file, the
// profiles and the run history store them. Policy options are stored as
// their keys, never as the labels the window shows.

#include <nlohmann/json.hpp>
#include <optional>

#include "settings/option_values.h"

namespace arkistomo {

/// The payload of these options, its twenty keys in their fixed order. The
/// folders, the default device and the update address are trimmed; the
/// excluded folders are kept exactly as typed.
nlohmann::ordered_json settings_payload(const OptionValues& values);

/// The options a payload gives, or nothing when it is not a JSON object. A
/// missing key or an unknown policy key gives that option's default; a flag
/// is read by its truthiness; a value of another type than text is read in
/// its JSON text form (12 gives "12"). Texts are used as stored.
std::optional<OptionValues> options_from_payload(const nlohmann::ordered_json& payload);

}  // namespace arkistomo
