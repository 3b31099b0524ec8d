/*
 * Streams one JSON object into "{path}.tmp" in the layout json_text produces, then flushes it and
 * replaces the target in one step. Calls follow the text: the constructor writes "{", members or
 * arrays and objects with their elements or fields come next, and finish() closes and publishes;
 * write_json_object runs that sequence and calls abandon() on any throw.
 */
#include "storage/json_stream.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "storage/atomic_json.h"

namespace arkistomo {
namespace {

// A value's text at a depth: nested lines are indented by two spaces a
// level, as json_text does, beyond the depth's own indentation. The
// library's serializer takes that indentation itself; indenting a finished
// text again would copy every state file byte by byte once more.
std::string indented(const nlohmann::ordered_json& value, unsigned int indentation) {
    std::string text;
    nlohmann::detail::serializer<nlohmann::ordered_json> serializer(
        nlohmann::detail::output_adapter<char>(text), ' ', nlohmann::ordered_json::error_handler_t::strict);
    // The arguments are pretty printing, no ASCII escaping, a step of 2 and the starting
    // indentation, matching json_text's settings.
    serializer.dump(value, true, false, 2, indentation);
    return text;
}

[[noreturn]] void throw_write_error(const QFile& file) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            file.fileName().toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace

JsonObjectStream::JsonObjectStream(const QString& path)
    : path_(path), temporary_(path + QStringLiteral(".tmp")), file_(temporary_) {
    std::filesystem::create_directories(to_fs_path(QFileInfo(path).absolutePath()));
    // Truncate overwrites a ".tmp" left by an earlier crash.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw_write_error(file_);
    write("{");
}

void JsonObjectStream::start_member(const std::string& key) {
    // members_ counts top-level members: the first is preceded by a line break and two spaces,
    // each later one by a comma first.
    write(members_++ == 0 ? "\n  " : ",\n  ");
    write(json_text(nlohmann::ordered_json(key)) + ": ");
}

void JsonObjectStream::member(const std::string& key, const nlohmann::ordered_json& value) {
    start_member(key);
    write(indented(value, 2));
}

void JsonObjectStream::begin_array(const std::string& key) {
    start_member(key);
    write("[");
    // One elements_ counter serves arrays and objects, so each begin_ call opens a single level
    // under the top object that must be closed before the next.
    elements_ = 0;
}

void JsonObjectStream::start_element() { write(elements_++ == 0 ? "\n    " : ",\n    "); }

void JsonObjectStream::element(const nlohmann::ordered_json& value) {
    start_element();
    write(indented(value, 4));
}

// The text is written as given, so its inner lines must already carry the four-space indentation.
void JsonObjectStream::element_text(const std::string& text) {
    start_element();
    write(text);
}

// An empty array stays "[]"; otherwise the bracket closes on its own line at member depth.
void JsonObjectStream::end_array() { write(elements_ == 0 ? "]" : "\n  ]"); }

void JsonObjectStream::begin_object(const std::string& key) {
    start_member(key);
    write("{");
    elements_ = 0;
}

void JsonObjectStream::field(const std::string& key, const nlohmann::ordered_json& value) {
    start_element();
    write(json_text(nlohmann::ordered_json(key)) + ": " + indented(value, 4));
}

void JsonObjectStream::end_object() { write(elements_ == 0 ? "}" : "\n  }"); }

void JsonObjectStream::finish() {
    write(members_ == 0 ? "}" : "\n}");
    if (!file_.flush()) throw_write_error(file_);
    file_.close();
    flush_file_to_disk(temporary_);
    // The target is replaced only after the bytes reach the disk, so a crash leaves either the old
    // file or the new one.
    replace_file_durably(temporary_, path_);
}

void JsonObjectStream::abandon() noexcept {
    file_.close();
    QFile::remove(temporary_);
}

void write_json_object(const QString& path, const std::function<void(JsonObjectStream&)>& write) {
    JsonObjectStream stream(path);
    try {
        write(stream);
        stream.finish();
    } catch (...) {
        // A full disk must not also keep a half-written file of ours.
        stream.abandon();
        throw;
    }
}

void JsonObjectStream::write(const std::string& text) {
    if (file_.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw_write_error(file_);
}

}  // namespace arkistomo
