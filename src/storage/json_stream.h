#pragma once
// A large JSON document written piece by piece: a plan of a hundred
// thousand files would otherwise be built as one tree of values, and then
// once more as text, before a byte of it is written.

#include <QFile>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace arkistomo {

/// One JSON object, written member by member and its arrays (and objects)
/// element by element to "{file name}.tmp" beside `path`; finish() puts it in place as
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
    /// An element already printed as json_text would print it at its depth.
    void element_text(const std::string& text);
    void end_array();
    /// A member whose value is an object, its members given one by one.
    void begin_object(const std::string& key);
    void field(const std::string& key, const nlohmann::ordered_json& value);
    void end_object();
    /// Closes the object, flushes it to the disk and renames it into place.
    void finish();
    /// Gives up an unfinished stream and removes its ".tmp": for writers
    /// whose failure must not leave a half-written file behind.
    void abandon() noexcept;

private:
    void start_member(const std::string& key);
    void start_element();
    void write(const std::string& text);

    QString path_;
    QString temporary_;
    QFile file_;
    int members_ = 0;
    int elements_ = 0;
};

/// The one way the program writes a large JSON object: `write` adds the
/// members to a stream at `path`, which is then finished; when anything
/// throws, the stream is given up (no ".tmp" is left, an older file at the
/// path stays) and the exception goes on.
void write_json_object(const QString& path, const std::function<void(JsonObjectStream&)>& write);

}  // namespace arkistomo
