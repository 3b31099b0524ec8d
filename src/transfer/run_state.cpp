#include "transfer/run_state.h"

#include <exception>

#include "catalogue/vocabulary.h"
#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "transfer/atomic_json.h"
#include "transfer/json_values.h"
#include "transfer/record_json.h"
#include "transfer/run_journal.h"
#include "transfer/run_reports.h"

#include <QFileInfo>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

bool resumable_status(const json& status) {
    if (!status.is_string()) return false;
    QString text = QString::fromStdString(status.get<std::string>());
    return text == RUN_STATUS_RUNNING || text == RUN_STATUS_CANCELLED || text == RUN_STATUS_ERROR;
}

std::optional<json> read_json_file(const QString& path) {
    std::optional<QByteArray> bytes = read_file_shared(path);
    if (!bytes) return std::nullopt;
    json value = json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

/// Appends an element of the "records" list as it stands one level deep.
void append_nested(std::string& text, const json& element, bool first) {
    text += first ? "\n    " : ",\n    ";
    for (char c : json_text(element)) {
        text += c;
        if (c == '\n') text += "    ";
    }
}

/// Brings "next_index" and "updated_at" up to date from the journal.
void merge_journal(json& state, const JournalContents& journal) {
    const std::optional<std::int64_t> done = journal.next_index();
    if (!done || *done <= stored_next_index(state).value_or(0)) return;
    state["next_index"] = *done;
    const QString at = journal.entries.rbegin()->second.at;
    if (!at.isEmpty()) set_updated_at(state, at.toStdString());
}

}  // namespace

RunStateDocument::RunStateDocument(json header, const std::vector<MediaRecord>& records)
    : header_(std::move(header)), records_(&records) {}

RunStateDocument::RunStateDocument(const json& stored) {
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key() == "records") {
            header_["records"] = nullptr;
            stored_records_ = &*it;
        } else {
            header_[it.key()] = it.value();
        }
    }
}

void RunStateDocument::append_records(std::string& text) const {
    if (stored_records_ && !stored_records_->is_array()) {
        text += json_text(*stored_records_);
        return;
    }
    const std::size_t count = records_ ? records_->size() : stored_records_->size();
    if (count == 0) {
        text += "[]";
        return;
    }
    text += '[';
    for (std::size_t i = 0; i < count; ++i)
        append_nested(text, records_ ? record_to_data((*records_)[i]) : (*stored_records_)[i], i == 0);
    text += "\n  ]";
}

std::string RunStateDocument::text() const {
    const std::string header = json_text(header_);
    const std::string placeholder = "\n  \"records\": null";
    const std::size_t at = header.find(placeholder);
    if (at == std::string::npos || (!records_ && !stored_records_)) return header;
    const std::size_t value_at = at + placeholder.size() - 4;
    std::string text = header.substr(0, value_at);
    append_records(text);
    text.append(header, value_at + 4);
    return text;
}

void RunStateDocument::write(const QString& path) const { atomic_text_write(path, text()); }

void set_updated_at(json& state, const std::string& when) {
    if (state.contains("updated_at") || !state.contains("next_index")) {
        state["updated_at"] = when;
        return;
    }
    json ordered;
    for (auto it = state.begin(); it != state.end(); ++it) {
        ordered[it.key()] = std::move(it.value());
        if (it.key() == "next_index") ordered["updated_at"] = when;
    }
    state = std::move(ordered);
}

QString run_state_path(const QString& destination) {
    return join_native(reports_directory(destination), RUN_STATE_FILE_NAME);
}

std::optional<std::int64_t> stored_next_index(const json& state) {
    auto it = state.find("next_index");
    if (it == state.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
        return 0;
    std::optional<std::int64_t> index = json_whole_number(*it, Fractions::reject);
    if (index && *index < 0) return std::nullopt;
    return index;
}

std::optional<json> load_resume_state(const QString& destination) {
    try {
        // Only reads: the button refresh asks about every destination the
        // user types, and must not leave report folders behind.
        const QString folder = join_native(destination, REPORTS_FOLDER);
        std::optional<json> state = read_json_file(join_native(folder, RUN_STATE_FILE_NAME));
        if (!state || !state->is_object()) return std::nullopt;
        auto status = state->find("status");
        if (status == state->end() || !resumable_status(*status)) return std::nullopt;
        auto records = state->find("records");
        if (records == state->end() || !records->is_array()) return std::nullopt;
        if (!stored_next_index(*state)) return std::nullopt;
        JournalContents journal = read_journal(join_native(folder, RUN_JOURNAL_FILE_NAME));
        if (journal.finished) return std::nullopt;  // killed while deleting these files
        journal.keep_indices_below(static_cast<std::int64_t>(records->size()));
        merge_journal(*state, journal);
        const std::int64_t next = stored_next_index(*state).value_or(0);
        if (next >= static_cast<std::int64_t>(state->at("records").size()) && journal.unreported().empty())
            return std::nullopt;
        return state;
    } catch (const std::exception&) {
        // Out of memory on a huge file: nothing to resume either.
        return std::nullopt;
    }
}

}  // namespace arkistomo
