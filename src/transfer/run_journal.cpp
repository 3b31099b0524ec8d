/*
 * Writes the run and undo journals as single-line JSON records and reads them back into a
 * JournalContents. JournalWriter appends one line per step and flushes only where a step needs the
 * line on the disk first. read_journal splits the file on newlines and lets read_line sort each
 * line by its first known key into temporaries, copy targets, rename intents, outcome entries,
 * report marks, undo progress, history entries or the finished flag. remove_leftover_temporaries
 * and remove_own_temporaries delete only files whose names match the fixed pattern that
 * new_temporary_path produces.
 */
#include "transfer/run_journal.h"

#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "storage/json_values.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <nlohmann/json.hpp>
#include <set>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

// The names stored in each entry's "outcome": renaming any of them makes existing journals
// unreadable for that outcome.
const std::array<std::pair<JournalOutcome, const char*>, 8> OUTCOME_NAMES = {{
    {JournalOutcome::copied, "copied"},
    {JournalOutcome::moved, "moved"},
    {JournalOutcome::verification_failed, "verification_failed"},
    {JournalOutcome::delete_failed, "delete_failed"},
    {JournalOutcome::duplicate_skipped, "duplicate_skipped"},
    {JournalOutcome::only_new_skipped, "only_new_skipped"},
    {JournalOutcome::resume_skipped, "resume_skipped"},
    {JournalOutcome::failed, "failed"},
}};

const char* outcome_name(JournalOutcome outcome) {
    for (const auto& [value, name] : OUTCOME_NAMES)
        if (value == outcome) return name;
    // A value missing from the table is written as "failed".
    return "failed";
}

std::optional<JournalOutcome> outcome_from(const std::string& text) {
    for (const auto& [value, name] : OUTCOME_NAMES)
        if (text == name) return value;
    // An unknown name gives no outcome, so entry_from drops the whole line.
    return std::nullopt;
}

QByteArray line(const json& value) {
    // An indent of -1 gives one compact line, and JSON escapes newlines inside strings, so the
    // added '\n' alone ends a record. replace swaps invalid UTF-8 for replacement characters
    // instead of throwing.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace)) + '\n';
}

std::string utf8(const QString& text) { return text.toStdString(); }

json entry_json(const JournalEntry& e) {
    json j;
    j["i"] = e.index;
    j["outcome"] = outcome_name(e.outcome);
    j["action"] = utf8(e.action);
    j["target"] = utf8(e.target);
    j["target_name"] = utf8(e.target_name);
    j["verification"] = utf8(e.verification);
    j["note"] = utf8(e.note);
    // "failure" is written only when non-empty, and the manifest fields only for a move.
    if (!e.failure.isEmpty()) j["failure"] = utf8(e.failure);
    if (e.outcome == JournalOutcome::moved) {
        j["source"] = utf8(e.source);
        j["target_size"] = e.target_size;
        j["target_sha256"] = utf8(e.target_sha256);
    }
    j["at"] = utf8(e.at);
    return j;
}

std::optional<JournalEntry> entry_from(const json& j) {
    const auto index = json_whole_number(j.value("i", json()), Fractions::reject);
    const auto outcome = j.contains("outcome") && j["outcome"].is_string()
                             ? outcome_from(j["outcome"].get<std::string>())
                             : std::nullopt;
    // A line needs a non-negative whole "i" (1.5 is rejected) and a known outcome. Anything else
    // is not an entry.
    if (!index || *index < 0 || !outcome) return std::nullopt;
    JournalEntry e;
    e.index = *index;
    e.outcome = *outcome;
    e.action = json_member_text(j, "action");
    e.target = json_member_text(j, "target");
    e.target_name = json_member_text(j, "target_name");
    e.verification = json_member_text(j, "verification");
    e.note = json_member_text(j, "note");
    e.failure = json_member_text(j, "failure");
    e.at = json_member_text(j, "at");
    e.source = json_member_text(j, "source");
    // A missing "target_size" reads as 0.
    e.target_size = json_whole_number(j.value("target_size", json(0)), Fractions::cut).value_or(0);
    e.target_sha256 = json_member_text(j, "target_sha256");
    return e;
}

// `kind` is both the key that holds the source path and the key read_line dispatches on: "rename"
// or "may_rename".
json identity_json(const char* kind, const RenameIntent& intent) {
    json j;
    j[kind] = utf8(intent.source);
    j["i"] = intent.index;
    j["volume"] = intent.identity.volume;
    j["file_id"] = intent.identity.file_id;
    j["size"] = intent.identity.stat.size_bytes;
    j["mtime_us"] = intent.identity.stat.modified_us;
    return j;
}

json rename_json(const RenameIntent& intent) {
    json j = identity_json("rename", intent);
    j["target"] = utf8(intent.target);
    j["sha256"] = utf8(intent.sha256);
    return j;
}

std::optional<RenameIntent> rename_from(const json& j, const char* kind) {
    const auto index = json_whole_number(j.value("i", json()), Fractions::reject);
    const auto size = json_whole_number(j.value("size", json()), Fractions::reject);
    const auto modified = json_whole_number(j.value("mtime_us", json()), Fractions::reject);
    const auto volume = j.find("volume");
    const auto file_id = j.find("file_id");
    // The identity fields must all be present, with "volume" and "file_id" unsigned integers.
    // Otherwise the intent is dropped, since it could not identify the file.
    if (!index || !size || !modified || volume == j.end() || !volume->is_number_unsigned() ||
        file_id == j.end() || !file_id->is_number_unsigned())
        return std::nullopt;
    RenameIntent intent;
    intent.index = *index;
    intent.source = json_member_text(j, kind);
    intent.target = json_member_text(j, "target");
    intent.identity = {volume->get<std::uint64_t>(), file_id->get<std::uint64_t>(), {*size, *modified}};
    intent.sha256 = json_member_text(j, "sha256");
    return intent;
}

void read_line(const QByteArray& text, JournalContents& contents, std::set<std::int64_t>& since_mark) {
    // Parsing without exceptions yields a non-object for a bad or empty line, so a torn last line
    // is skipped.
    const json j = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return;  // a torn last line
    // The key order decides the kind of a line. "tmp" lines come first because a copy's temporary
    // line also has "i" and "target". An undo's temporary line has "in", and its "i" is a manifest
    // position, not a record index.
    if (j.contains("tmp")) {
        contents.temporaries.push_back(json_member_text(j, "tmp"));
        const auto index = json_whole_number(j.value("i", json()), Fractions::reject);
        if (index && j.contains("target")) contents.copy_targets[*index] = json_member_text(j, "target");
        if (index && *index >= 0 && j.contains("in"))
            contents.undo_started[json_member_text(j, "in")].insert(static_cast<std::size_t>(*index));
    } else if (j.contains("rename")) {
        if (auto intent = rename_from(j, "rename")) contents.renames[intent->index] = std::move(*intent);
    } else if (j.contains("may_rename")) {
        if (auto intent = rename_from(j, "may_rename")) contents.announced[intent->index] = std::move(*intent);
    } else if (j.contains("reported") ||
               (j.contains("manifest") && QFileInfo(json_member_text(j, "manifest")).isFile())) {
        // Every index written since the previous mark is now in written reports.
        contents.reported.merge(since_mark);
        since_mark.clear();
    } else if (j.contains("undone")) {
        const auto position = json_whole_number(j.value("undone", json()), Fractions::reject);
        const QString manifest = json_member_text(j, "in");
        if (position && *position >= 0 && !manifest.isEmpty())
            contents.undone[manifest][static_cast<std::size_t>(*position)] = json_member_text(j, "at");
    } else if (j.contains("history")) {
        if (j["history"].is_object()) contents.history.push_back(j["history"]);
    } else if (j.contains("finished")) {
        // Only the literal true sets the flag, and a later "finished" line overrides an earlier
        // one.
        contents.finished = j["finished"] == true;
    } else if (auto entry = entry_from(j)) {
        // Rewriting an index after a mark makes it unreported again. For example, entry 3, then a
        // mark, then entry 3 again leaves 3 in since_mark and out of reported, so unreported()
        // returns the later line.
        contents.reported.erase(entry->index);
        since_mark.insert(entry->index);
        contents.entries[entry->index] = std::move(*entry);
    }
}

}  // namespace

QString journal_path(const QString& destination, const QString& name) {
    return join_native(reports_directory(destination), name);
}

// Map order gives index order.
std::vector<JournalEntry> JournalContents::unreported() const {
    std::vector<JournalEntry> out;
    for (const auto& [index, entry] : entries)
        if (!reported.count(index)) out.push_back(entry);
    return out;
}

// Entries {0, 1, 5} give 6.
std::optional<std::int64_t> JournalContents::next_index() const {
    if (entries.empty()) return std::nullopt;
    return entries.rbegin()->first + 1;
}

void JournalContents::keep_indices_below(std::int64_t count) {
    // lower_bound(count) starts at the first key not below count, so every index >= count goes.
    entries.erase(entries.lower_bound(count), entries.end());
    copy_targets.erase(copy_targets.lower_bound(count), copy_targets.end());
    renames.erase(renames.lower_bound(count), renames.end());
    announced.erase(announced.lower_bound(count), announced.end());
    reported.erase(reported.lower_bound(count), reported.end());
}

JournalContents read_journal(const QString& path) {
    JournalContents contents;
    try {
        const std::optional<QByteArray> bytes = read_file_shared(path);
        if (!bytes) return contents;
        std::set<std::int64_t> since_mark;
        qsizetype start = 0;
        // The last segment is read even without a trailing newline. Empty segments fail to parse
        // and are skipped.
        while (start < bytes->size()) {
            qsizetype end = bytes->indexOf('\n', start);
            if (end < 0) end = bytes->size();
            read_line(bytes->mid(start, end - start), contents, since_mark);
            start = end + 1;
        }
    } catch (const std::exception&) {
        // Out of memory on an absurd file: nothing can be trusted of it.
        return {};
    }
    return contents;
}

JournalWriter::JournalWriter(const QString& path, AppendFile::Start start) : file_(path, start) {}

// Appended without a flush.
void JournalWriter::temporary(const QString& path, std::optional<std::int64_t> index, const QString& target) {
    json j;
    j["tmp"] = utf8(QDir::toNativeSeparators(path));
    if (index) {
        j["i"] = *index;
        j["target"] = utf8(QDir::toNativeSeparators(target));
    }
    file_.append(line(j));
}

void JournalWriter::renaming(const RenameIntent& intent, bool durable) {
    file_.append(line(rename_json(intent)));
    if (durable) file_.sync();
}

// All the lines go in one append followed by one sync, instead of a sync per original.
void JournalWriter::announcing(const std::vector<RenameIntent>& originals) {
    if (originals.empty()) return;
    QByteArray lines;
    for (const RenameIntent& original : originals) lines += line(identity_json("may_rename", original));
    file_.append(lines);
    file_.sync();
}

void JournalWriter::entry(const JournalEntry& entry, bool durable) {
    file_.append(line(entry_json(entry)));
    if (durable) file_.sync();
}

// Both lines go in one append, so a kill leaves both or neither.
void JournalWriter::reported(bool durable, const std::optional<nlohmann::ordered_json>& history) {
    json j;
    j["reported"] = true;
    QByteArray text = line(j);
    if (history) {
        json h;
        h["history"] = *history;
        text += line(h);
    }
    file_.append(text);
    if (durable) file_.sync();
}

// Always synced, before the manifest file is created, so the manifest's existence can mark
// everything above as reported.
void JournalWriter::manifest(const QString& path) {
    json j;
    j["manifest"] = utf8(QDir::toNativeSeparators(path));
    file_.append(line(j));
    file_.sync();
}

// Uses the "tmp" key, so reading lists the path among the temporaries and records the position in
// undo_started.
void JournalWriter::undo_started(const QString& path, const QString& manifest, std::size_t position) {
    json j;
    j["tmp"] = utf8(QDir::toNativeSeparators(path));
    j["i"] = position;
    j["in"] = utf8(QDir::toNativeSeparators(manifest));
    file_.append(line(j));
}

void JournalWriter::undone(const QString& manifest, std::size_t position, const QString& at) {
    json j;
    j["undone"] = position;
    j["in"] = utf8(QDir::toNativeSeparators(manifest));
    j["at"] = utf8(at);
    file_.append(line(j));
}

// Not synced.
void JournalWriter::finished() {
    json j;
    j["finished"] = true;
    file_.append(line(j));
}

// Deletes only names matching the temporary pattern, so a damaged path in either journal cannot
// remove any other file.
void remove_leftover_temporaries(const QString& destination, const JournalContents& run_journal) {
    const QString undo_journal = journal_path(destination, UNDO_JOURNAL_FILE_NAME);
    const JournalContents undo = read_journal(undo_journal);
    for (const JournalContents* journal : {&run_journal, &undo}) {
        for (const QString& path : journal->temporaries)
            // Only names we make: a damaged journal must never delete a photo.
            if (is_temporary_copy_name(QFileInfo(path).fileName())) QFile::remove(path);
    }
    // The undo journal goes after its temporaries are removed, since it was read above.
    QFile::remove(undo_journal);
    // Half-written state files of a killed run or undo; only runs and undos
    // write these, the history included, and only under the lock.
    const QDir reports(reports_directory(destination));
    // Only the ".tmp" names of manifests, the run state and the history are matched, so complete
    // files stay.
    for (const QString& name : reports.entryList({QStringLiteral("siirto_*.json.tmp"),
                                                  RUN_STATE_FILE_NAME + QStringLiteral(".tmp"),
                                                  HISTORY_FILE_NAME + QStringLiteral(".tmp")},
                                                 QDir::Files))
        QFile::remove(reports.filePath(name));
}

QString new_temporary_path(const QString& folder) {
    // 64 random bits: the copy is created exclusively anyway, so a clash
    // could only fail one copy, never overwrite anything.
    const quint64 random = QRandomGenerator::global()->generate64();
    // 64 bits printed as 16 zero-padded lowercase hex digits: 0xab gives
    // ".ark-00000000000000ab.tmp", which is exactly the shape is_temporary_copy_name accepts.
    return join_native(folder, QStringLiteral(".ark-%1.tmp").arg(random, 16, 16, QLatin1Char('0')));
}

bool is_temporary_copy_name(const QString& name) {
    // Compiled once. The anchors make the whole name match, so ".ark-AB.tmp" or "x.ark-….tmp" is
    // refused.
    static const QRegularExpression pattern(QStringLiteral("^\\.ark-[0-9a-f]{16}\\.tmp$"));
    return pattern.match(name).hasMatch();
}

void remove_own_temporaries(const QString& folder) {
    const QDir dir(folder);
    // Hidden is needed because leading-dot names are hidden on Unix-like systems. The wildcard
    // also lets through names like ".ark-x.tmp", which the regex then refuses.
    for (const QString& name : dir.entryList({QStringLiteral(".ark-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System))
        if (is_temporary_copy_name(name)) QFile::remove(dir.filePath(name));
}

}  // namespace arkistomo
