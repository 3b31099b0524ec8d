/*
 * Converts media records to and from the JSON objects kept in run states and manifests. Reading
 * goes through small field readers that treat a missing or null key as absent. A size, width,
 * height or issues value that cannot be read makes the whole record unreadable, while text fields
 * and flags fall back to defaults. Writing has two paths with the same fifteen keys in the same
 * order: record_to_data builds a json object, and record_json_text prints straight into a string
 * through ObjectText. packed_record and unpacked_record wrap a record object as MessagePack binary
 * and back.
 */
#include "transfer/record_json.h"

#include <exception>
#include <limits>

#include "catalogue/capture_dates.h"
#include "storage/json_values.h"

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

/// The value under `key`, or nothing when the key is missing or null.
const json* stored(const json& data, const char* key) {
    // The pointer points into `data`, so it is valid only while `data` lives; a present null
    // counts the same as a missing key.
    auto it = data.find(key);
    return it == data.end() || it->is_null() ? nullptr : &*it;
}

QString text_field(const json& data, const char* key, const QString& fallback = QString()) {
    // Any present, non-null value goes through json_text_form, not only strings; a missing or null
    // key gives the fallback, an empty QString unless the caller passes one.
    const json* value = stored(data, key);
    return value ? json_text_form(*value) : fallback;
}

bool is_empty_text(const json& value) {
    return value.is_string() && value.get<std::string>().empty();
}

/// A size: missing, null and "" are 0; otherwise a whole number.
std::optional<std::int64_t> size_field(const json& data) {
    const json* value = stored(data, "size_bytes");
    // A missing, null or "" size reads as 0 rather than failing; any other value must pass
    // json_whole_number with Fractions::cut, or the nullopt makes the record unreadable.
    if (!value || is_empty_text(*value)) return 0;
    return json_whole_number(*value, Fractions::cut);
}

/// A pixel dimension: missing, null and "" are unknown. The outer optional
/// is empty when the stored value cannot be read.
std::optional<std::optional<int>> dimension_field(const json& data, const char* key) {
    const json* value = stored(data, key);
    // An empty inner optional means an unknown dimension and still counts as readable; only the
    // outer nullopt marks a failure.
    if (!value || is_empty_text(*value)) return std::optional<int>();
    std::optional<std::int64_t> number = json_whole_number(*value, Fractions::cut);
    // A whole number outside int, such as 3000000000, is not narrowed: it makes the field, and so
    // the record, unreadable.
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return std::optional<int>(static_cast<int>(*number));
}

std::optional<QStringList> issues_field(const json& data) {
    const json* value = stored(data, "issues");
    if (!value) return QStringList();
    // An "issues" value that is present but not an array makes the record unreadable. Items that
    // are not strings are dropped silently, so ["a", 5] reads as ["a"].
    if (!value->is_array()) return std::nullopt;
    QStringList issues;
    for (const json& item : *value)
        if (item.is_string()) issues.append(QString::fromStdString(item.get<std::string>()));
    return issues;
}

// A flag is set for true, a nonzero number or any non-empty string, so the string "0" counts as
// set; missing, null, arrays and objects count as not set.
bool flag_field(const json& data, const char* key) {
    const json* value = stored(data, key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string()) return !value->get<std::string>().empty();
    return false;
}

/// What record_to_data wrote, directly; anything else (a state from an
/// older version, a hand edit) through the general parser.
std::optional<LocalDateTime> stored_date(const QString& text) {
    // The exact ISO form that record_to_data writes is tried first; parse_datetime is used only
    // when that form fails.
    if (auto date = LocalDateTime::from_iso_format(text.toStdString())) return date;
    return parse_datetime(text);
}

/// The fields that make a stored record unreadable when they are wrong.
bool readable_record(const json& data) {
    // Runs the same four checks that can fail in read_record, so record_paths_from_data rejects
    // exactly the records that record_from_data rejects.
    return size_field(data) && dimension_field(data, "width") && dimension_field(data, "height") &&
           issues_field(data);
}

std::optional<MediaRecord> read_record(const json& data) {
    std::optional<std::int64_t> size = size_field(data);
    std::optional<std::optional<int>> width = dimension_field(data, "width");
    std::optional<std::optional<int>> height = dimension_field(data, "height");
    std::optional<QStringList> issues = issues_field(data);
    // Only these four fields can fail; every later field has a fallback and cannot make the record
    // unreadable.
    if (!size || !width || !height || !issues) return std::nullopt;

    MediaRecord record;
    record.source = text_field(data, "source");
    record.media_type = text_field(data, "media_type", MEDIA_IMAGE);
    record.capture_date = stored_date(text_field(data, "capture_date"));
    record.date_source = text_field(data, "date_source", DATE_SOURCE_MISSING);
    record.relative_target = text_field(data, "relative_target");
    record.size_bytes = *size;
    record.width = *width;
    record.height = *height;
    record.issues = *issues;
    record.date_precision = text_field(data, "date_precision", PRECISION_DAY);
    record.device_raw = text_field(data, "device_raw");
    record.device_name = text_field(data, "device_name", UNKNOWN_DEVICE);
    record.device_source = text_field(data, "device_source", DEVICE_SOURCE_UNKNOWN);
    record.set_group_key(text_field(data, "group_key"));  // after the source
    record.excluded_from_run = flag_field(data, "excluded_from_run");
    return record;
}

json optional_number(const std::optional<int>& value) {
    // An unknown dimension is written as null, which dimension_field reads back as unknown, so the
    // value survives a round trip.
    return value ? json(*value) : json(nullptr);
}

}  // namespace

// ordered_json keeps insertion order, so the keys print in this order; record_json_text writes the
// same order.
json record_to_data(const MediaRecord& record) {
    json issues = json::array();
    for (const QString& issue : record.issues) issues.push_back(issue.toStdString());
    return json{
        {"source", record.source.toStdString()},
        {"media_type", record.media_type.toStdString()},
        {"capture_date", record.capture_date ? record.capture_date->iso_format() : std::string()},
        {"date_source", record.date_source.toStdString()},
        {"relative_target", record.relative_target.toStdString()},
        {"size_bytes", record.size_bytes},
        {"width", optional_number(record.width)},
        {"height", optional_number(record.height)},
        {"issues", std::move(issues)},
        {"date_precision", record.date_precision.toStdString()},
        {"device_raw", record.device_raw.toStdString()},
        {"device_name", record.device_name.toStdString()},
        {"device_source", record.device_source.toStdString()},
        {"group_key", record.group_key().toStdString()},
        {"excluded_from_run", record.excluded_from_run},
    };
}

namespace {

/// A JSON string as the library prints it without escaping non-ASCII text.
void append_json_string(std::string& out, const std::string& text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += HEX[(c >> 4) & 0xf];
                    out += HEX[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

/// Writes the members of one pretty-printed object, each on its own line.
class ObjectText {
public:
    // The constructor writes the opening brace, and close must be called once after the last
    // member. key returns the output string so that the caller appends the value right after the
    // ": ".
    ObjectText(std::string& out, unsigned indentation) : out_(out), indentation_(indentation) { out_ += '{'; }
    std::string& key(const char* name) {
        // No comma comes before the first member; members are indented two spaces past the
        // object's own indentation.
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        out_.append(indentation_ + 2, ' ');
        out_ += '"';
        out_ += name;
        out_ += "\": ";
        return out_;
    }
    void text(const char* name, const QString& value) { append_json_string(key(name), value.toStdString()); }
    void close() {
        out_ += '\n';
        out_.append(indentation_, ' ');
        out_ += '}';
    }
    unsigned indentation() const { return indentation_; }

private:
    std::string& out_;
    unsigned indentation_;
    bool first_ = true;
};

std::string optional_number_text(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

}  // namespace

std::string record_json_text(const MediaRecord& record, unsigned indentation) {
    std::string out;
    out.reserve(512);
    ObjectText object(out, indentation);
    object.text("source", record.source);
    object.text("media_type", record.media_type);
    // capture_date has no QString form to pass to text, so its ISO text, or "" for no date, is
    // escaped here directly.
    append_json_string(object.key("capture_date"),
                       record.capture_date ? record.capture_date->iso_format() : std::string());
    object.text("date_source", record.date_source);
    object.text("relative_target", record.relative_target);
    object.key("size_bytes") += std::to_string(record.size_bytes);
    object.key("width") += optional_number_text(record.width);
    object.key("height") += optional_number_text(record.height);
    // A non-empty list puts each item on its own line at indentation + 4 and the closing bracket
    // at indentation + 2. An empty list prints [] on one line, the way the library's pretty
    // printer shows an empty array.
    std::string& issues = object.key("issues");
    if (record.issues.isEmpty()) {
        issues += "[]";
    } else {
        issues += '[';
        for (qsizetype i = 0; i < record.issues.size(); ++i) {
            issues += i == 0 ? "\n" : ",\n";
            issues.append(indentation + 4, ' ');
            append_json_string(issues, record.issues[i].toStdString());
        }
        issues += '\n';
        issues.append(indentation + 2, ' ');
        issues += ']';
    }
    object.text("date_precision", record.date_precision);
    object.text("device_raw", record.device_raw);
    object.text("device_name", record.device_name);
    object.text("device_source", record.device_source);
    object.text("group_key", record.group_key());
    object.key("excluded_from_run") += record.excluded_from_run ? "true" : "false";
    object.close();
    return out;
}

std::optional<StoredRecordPaths> record_paths_from_data(const json& value) {
    if (!value.is_object()) return std::nullopt;
    try {
        // readable_record can throw only through allocation, and the catch below turns that into
        // none as well.
        if (!readable_record(value)) return std::nullopt;
        return StoredRecordPaths{text_field(value, "source"), text_field(value, "relative_target")};
    } catch (const std::exception&) {
        return std::nullopt;  // memory exhaustion, as record_from_data
    }
}

std::optional<MediaRecord> record_from_data(const json& value) {
    if (!value.is_object()) return std::nullopt;
    try {
        return read_record(value);
    } catch (const std::exception&) {
        return std::nullopt;  // memory exhaustion; the contract is never to throw
    }
}

nlohmann::ordered_json packed_record(const nlohmann::ordered_json& record) {
    // The record is turned into MessagePack bytes and held as a single JSON binary value instead
    // of a tree of objects.
    return nlohmann::ordered_json::binary(nlohmann::ordered_json::to_msgpack(record));
}

nlohmann::ordered_json unpacked_record(const nlohmann::ordered_json& stored) {
    // A value that is not binary, such as a plain object or damaged data, is passed back as it is.
    if (!stored.is_binary()) return stored;
    // With exceptions off, bad bytes give a discarded value instead of throwing; record_from_data
    // then sees a non-object and returns none.
    return nlohmann::ordered_json::from_msgpack(stored.get_binary(), /*strict=*/true, /*allow_exceptions=*/false);
}

}  // namespace arkistomo
