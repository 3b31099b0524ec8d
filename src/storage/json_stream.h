#pragma once
// A large JSON document written piece by piece: a plan of a hundred
// thousand files would otherwise be built as one tree of values, and then
// once more as text, before a byte of it is written.

#include <QFile>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace arkistomo {

/// One JSON object, written member by member and its arrays element by
/// element to "{file name}.tmp" beside `path`; finish() puts it in place as
/// atomic_json_write does. The text is byte for byte what json_text gives
/// for the whole object. Every function throws std::system_error or
/// nlohmann::json::exception; a stream not finished leaves only its ".tmp".
class JsonObjectStream {
public:
    explicit JsonObjectStream(const QString& path);
    JsonObjectStream(const JsonObjectStream&) = delete;
    JsonObjectStream& operator=(const JsonObjectStream&) = delete;

    /// A member with its whole value.
    void member(const std::string& key, const nlohmann::ordered_json& value);
    /// A member whose value is an array, its elements given one by one.
    void begin_array(const std::string& key);
    void element(const nlohmann::ordered_json& value);
    void end_array();
    /// Closes the object, flushes it to the disk and renames it into place.
    void finish();

private:
    void start_member(const std::string& key);
    void write(const std::string& text);

    QString path_;
    QString temporary_;
    QFile file_;
    int members_ = 0;
    int elements_ = 0;
};

}  // namespace arkistomo
