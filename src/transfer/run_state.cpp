#include "transfer/run_state.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "storage/atomic_json.h"
#include "storage/json_element_packing.h"
#include "storage/json_skim.h"
#include "storage/json_stream.h"
#include "storage/json_values.h"
#include "transfer/record_json.h"
#include "transfer/run_journal.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

#include <QFileInfo>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

bool resumable_status(const json& status) {
    if (!status.is_string()) return false;
    QString text = QString::fromStdString(status.get<std::string>());
    return text == RUN_STATUS_RUNNING || text == RUN_STATUS_CANCELLED || text == RUN_STATUS_ERROR;
}

/// The state file, each object in its "records" packed as soon as it is
/// parsed, so that the tree of every record never stands in memory.
std::optional<json> read_state_file(const QString& path) {
    std::optional<QByteArray> bytes = read_file_shared(path);
    if (!bytes) return std::nullopt;
    return parse_json_packing_elements(*bytes, "records", packed_record);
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

void RunStateDocument::write_records(JsonObjectStream& stream) const {
    if (stored_records_ && !stored_records_->is_array()) {
        stream.member("records", *stored_records_);
        return;
    }
    stream.begin_array("records");
    const std::size_t count = records_ ? records_->size() : stored_records_->size();
    for (std::size_t i = 0; i < count; ++i) {
        if (records_)
            stream.element_text(record_json_text((*records_)[i], 4));
        else
            stream.element(unpacked_record((*stored_records_)[i]));
    }
    stream.end_array();
}

// Record by record: the whole text of a 100 000-record state is never held
// in memory, not even while it is written.
void RunStateDocument::write(const QString& path) const {
    write_json_object(path, [this](JsonObjectStream& stream) {
        for (auto it = header_.begin(); it != header_.end(); ++it) {
            if (it.key() == "records" && (records_ || stored_records_))
                write_records(stream);
            else
                stream.member(it.key(), it.value());
        }
    });
}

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

namespace {

// The stored "next_index" of a run whose status says it did not end; none
// for another status or an unreadable index.
std::optional<std::int64_t> unfinished_next_index(const json& header) {
    const auto status = header.find("status");
    if (status == header.end() || !resumable_status(*status)) return std::nullopt;
    return stored_next_index(header);
}

// The journal of a stored run that can still be resumed: its status says
// it did not end, its "next_index" is valid and, after what the journal
// adds, records are left or rows still lack a report.
std::optional<JournalContents> resumable_journal(const json& header, std::int64_t records,
                                                 const QString& folder) {
    const std::optional<std::int64_t> stored = unfinished_next_index(header);
    if (!stored) return std::nullopt;
    JournalContents journal = read_journal(join_native(folder, RUN_JOURNAL_FILE_NAME));
    if (journal.finished) return std::nullopt;  // killed while deleting these files
    journal.keep_indices_below(records);
    const std::int64_t next = std::max(*stored, journal.next_index().value_or(0));
    if (next >= records && journal.unreported().empty()) return std::nullopt;
    return journal;
}

// The state's "status" and "next_index" as stored, and how many records it
// lists. A member that holds a list or an object is kept as one, so that
// the checks refuse it as they refuse it in the whole document.
class StateSkimmer : public JsonSkimmer {
public:
    json header = json::object();
    bool is_object = false;
    bool records_listed = false;
    std::int64_t records = 0;

protected:
    bool element(std::size_t depth, Kind kind) override {
        if (depth == 0) is_object = kind == Kind::object;
        if (depth == 1 && kind != Kind::scalar) keep_container(kind);
        if (depth == 1 && top_key() == "records") records_listed = kind == Kind::array;
        if (depth == 2 && records_listed && top_key() == "records") ++records;
        return is_object;
    }
    bool top_member(const std::string& name, const json& value) override {
        if (name == "status" || name == "next_index") header[name] = value;
        return true;
    }

private:
    void keep_container(Kind kind) {
        if (top_key() == "status" || top_key() == "next_index")
            header[top_key()] = kind == Kind::array ? json::array() : json::object();
    }
};

// The stored state of the report folder without building its tree (a state
// holds every record of its run); none when it is missing or lists no
// records.
std::optional<StateSkimmer> skimmed_state(const QString& folder) {
    const std::optional<QByteArray> bytes = read_file_shared(join_native(folder, RUN_STATE_FILE_NAME));
    if (!bytes) return std::nullopt;
    StateSkimmer state;
    if (!skim_json(*bytes, state) || !state.is_object || !state.records_listed) return std::nullopt;
    return state;
}

}  // namespace

std::optional<json> load_resume_state(const QString& destination) {
    try {
        // Only reads: the button refresh asks about every destination the
        // user types, and must not leave report folders behind.
        const QString folder = join_native(destination, REPORTS_FOLDER);
        std::optional<json> state = read_state_file(join_native(folder, RUN_STATE_FILE_NAME));
        if (!state || !state->is_object()) return std::nullopt;
        auto records = state->find("records");
        if (records == state->end() || !records->is_array()) return std::nullopt;
        const std::optional<JournalContents> journal =
            resumable_journal(*state, static_cast<std::int64_t>(records->size()), folder);
        if (!journal) return std::nullopt;
        merge_journal(*state, *journal);
        return state;
    } catch (const std::exception&) {
        // Out of memory on a huge file: nothing to resume either.
        return std::nullopt;
    }
}

bool stored_run_fully_reported(const QString& destination, const JournalContents& journal) {
    // The journal first: a run killed part-way has rows no report holds,
    // and then the state (which lists every record) need not be read.
    // A damaged line beyond the records counts here too, which only keeps
    // the state.
    for (const auto& [index, entry] : journal.entries)
        if (!journal.reported.count(index)) return false;
    try {
        const std::optional<StateSkimmer> state = skimmed_state(join_native(destination, REPORTS_FOLDER));
        if (!state) return false;
        const std::optional<std::int64_t> stored = unfinished_next_index(state->header);
        if (!stored) return false;
        // One past the highest record handled, as after keep_indices_below.
        const auto beyond = journal.entries.lower_bound(state->records);
        const std::int64_t handled = beyond == journal.entries.begin() ? 0 : std::prev(beyond)->first + 1;
        return std::max(*stored, handled) >= state->records;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::int64_t> resumable_remaining(const QString& destination) {
    try {
        const QString folder = join_native(destination, REPORTS_FOLDER);
        const std::optional<StateSkimmer> state = skimmed_state(folder);
        if (!state) return std::nullopt;
        const std::optional<JournalContents> journal = resumable_journal(state->header, state->records, folder);
        if (!journal) return std::nullopt;
        const std::int64_t next =
            std::max(stored_next_index(state->header).value_or(0), journal->next_index().value_or(0));
        return std::max<std::int64_t>(0, state->records - next);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace arkistomo
