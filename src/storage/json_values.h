#pragma once
// Reading loosely typed values from stored JSON: files written by older
// versions or edited by hand may hold a number as text, or a fraction.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo {

enum class Fractions { reject, cut };

/// "12", " -3 ", "+7": optional white space and sign around decimal digits;
/// none for anything else or a number outside 64 bits.
std::optional<std::int64_t> whole_number_in_text(const QString& text);

/// A JSON number or a text holding a whole number. A fraction is cut
/// toward zero or rejected, as asked; flags, lists and objects are none.
std::optional<std::int64_t> json_whole_number(const nlohmann::ordered_json& value,
                                              Fractions fractions);

/// Any JSON value as text: a string as it is, numbers and flags as JSON
/// writes them, lists and objects as compact JSON, null as "".
QString json_text_form(const nlohmann::ordered_json& value);

/// The text form of an object's member; the fallback when the member is
/// missing or null.
QString json_member_text(const nlohmann::ordered_json& object, const char* key,
                         const QString& fallback = QString());

/// Truthiness of a hand-edited value: false, null, 0, "", [] and {} are
/// false; everything else is true.
bool json_truthy(const nlohmann::ordered_json& value);

}  // namespace arkistomo
