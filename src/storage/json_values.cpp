/*
 * Turns loosely typed stored JSON values into whole numbers, display text and truth values.
 * json_whole_number handles numbers itself and hands strings to whole_number_in_text.
 * json_member_text looks up a member and passes it to json_text_form.
 */
#include "storage/json_values.h"

#include <QRegularExpression>
#include <cmath>

namespace arkistomo {

using json = nlohmann::ordered_json;

std::optional<std::int64_t> whole_number_in_text(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern has already allowed only signed decimal digits, so ok is false only on overflow;
    // for example "9223372036854775808" gives none.
    qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::optional<std::int64_t> json_whole_number(const json& value, Fractions fractions) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        // An unsigned value above 2^63 − 1, such as 18446744073709551615, does not fit and gives
        // none.
        if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double d = value.get<double>();
        double whole = std::trunc(d);
        // NaN and infinities are never numbers. With Fractions::cut, 2.7 gives 2 and −2.7 gives
        // −2. With reject, 2.7 gives none and 3.0 gives 3.
        if (!std::isfinite(d) || (whole != d && fractions == Fractions::reject))
            return std::nullopt;
        // Keeps the magnitude below 2^63 (about 9.22e18), so the cast below cannot overflow.
        if (std::abs(whole) >= 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    if (value.is_string())
        return whole_number_in_text(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

QString json_text_form(const json& value) {
    if (value.is_null()) return QString();
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // error_handler_t::replace makes invalid UTF-8 inside nested strings come out replaced instead
    // of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

QString json_member_text(const json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    return json_text_form(*it);
}

bool json_truthy(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Every number kind is compared as a double, so 0, 0.0 and −0.0 are all false.
    if (value.is_number()) return value.get<double>() != 0.0;
    if (value.is_string()) return !value.get<std::string>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return false;
}

}  // namespace arkistomo
