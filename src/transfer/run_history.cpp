/*
 * Keeps each destination's run history as a JSON array of objects in its report folder, newest
 * first, and builds the text of the dialog shown when a run ends. load_history and
 * history_has_entries only read: they never create a folder and they turn any failure into "no
 * entries". add_history_entries loads the array, puts in front each entry whose "id" is not there
 * yet, and has write_history rewrite the whole file, cut to HISTORY_LIMIT entries. history_entry
 * turns a SortResult into such an object, and record_history passes it on to add_history_entries.
 */
#include "transfer/run_history.h"

#include "catalogue/formatting.h"
#include "common/local_datetime.h"
#include "platform/durable_file.h"
#include "storage/atomic_json.h"
#include "storage/json_skim.h"
#include "transfer/run_reports.h"
#include "vocabulary/vocabulary.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace arkistomo {

// Only for writing, because going through reports_directory makes the report folder; readers use
// stored_history_path, which must name the same file.
QString history_path(const QString& destination) {
    return QDir(reports_directory(destination)).filePath(HISTORY_FILE_NAME);
}

namespace {

// Where the history lies, without making the report folder: reading must
// leave nothing behind for a destination that is only being typed.
QString stored_history_path(const QString& destination) {
    return QDir(destination).filePath(REPORTS_FOLDER + QLatin1Char('/') + HISTORY_FILE_NAME);
}

}  // namespace

std::vector<nlohmann::ordered_json> load_history(const QString& destination) {
    std::vector<nlohmann::ordered_json> entries;
    try {
        // Reading creates nothing: a destination only typed into a field,
        // or a typo, must not appear on the disk. Writing makes the folder.
        const std::optional<QByteArray> bytes =
            read_file_shared(stored_history_path(destination));
        // No bytes means nothing to read, so the history is empty and nothing is created.
        if (!bytes) return entries;
        // A malformed file throws here, and the catch below turns that into an empty history.
        const auto document = nlohmann::ordered_json::parse(bytes->constData(), bytes->constData() + bytes->size());
        // A document that is not an array is ignored rather than rejected, and so is any element
        // that is not an object: [{...}, 3, {...}] gives two entries.
        if (!document.is_array()) return entries;
        for (const auto& entry : document)
            if (entry.is_object()) entries.push_back(entry);
    } catch (...) {
        // Any throw drops entries already gathered, so a caller never gets part of a list.
        entries.clear();
    }
    return entries;
}

namespace {

// Stops at the first object in the document's list: that is an entry.
class FirstEntrySkimmer : public JsonSkimmer {
public:
    // Left as set by the last element seen, which is the first object at depth 1 because finding
    // it stops the skim.
    bool found = false;

protected:
    // Depth 0 goes on only for an array. At depth 1 an object sets found and stops the skim, and
    // any other element leaves found false. "[[{}]]" finds nothing because its object lies at
    // depth 2.
    bool element(std::size_t depth, Kind kind) override {
        if (depth == 0) return kind == Kind::array;
        found = depth == 1 && kind == Kind::object;
        return !found;
    }
    // Top-level members never matter: a top-level object already failed the array check at depth
    // 0.
    bool top_member(const std::string&, const nlohmann::ordered_json&) override { return true; }
};

}  // namespace

// Costs less than load_history on a large file because it stops at the first entry. It agrees with
// load_history on what counts: [1, 2] has no entries.
bool history_has_entries(const QString& destination) {
    try {
        const std::optional<QByteArray> bytes =
            read_file_shared(stored_history_path(destination));
        if (!bytes) return false;
        FirstEntrySkimmer history;
        skim_json(*bytes, history);
        return history.found;
    } catch (...) {
        return false;
    }
}

void write_history(const QString& destination, const std::vector<nlohmann::ordered_json>& entries) {
    nlohmann::ordered_json document = nlohmann::ordered_json::array();
    // The list is newest first, so cutting at HISTORY_LIMIT drops the oldest: with 101 entries,
    // the one at index 100 is not written.
    for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(HISTORY_LIMIT); ++i)
        document.push_back(entries[i]);
    // history_path makes the report folder if needed, and a failure here throws on to
    // add_history_entries, which catches it.
    atomic_json_write(history_path(destination), document);
}

// "id" is a microsecond stamp and the key add_history_entries deduplicates on. A report path that
// is absent is stored as an empty string, "errors" is the number of failure lines, and settings
// that are not an object become {}.
nlohmann::ordered_json history_entry(const SortResult& r, const QString& mode, const nlohmann::ordered_json& settings) {
    const LocalDateTime now = LocalDateTime::now();
    auto text = [](const std::optional<QString>& path) { return path.value_or(QString()).toStdString(); };
    nlohmann::ordered_json entry;
    entry["id"] = now.file_stamp_us();
    entry["timestamp"] = now.iso_seconds();
    entry["source"] = r.run_source.toStdString();
    entry["destination"] = r.run_destination.toStdString();
    entry["mode"] = mode.toStdString();
    entry["test_run"] = r.test_run;
    entry["cancelled"] = r.cancelled;
    entry["copied"] = r.copied;
    entry["moved"] = r.moved;
    entry["verified"] = r.verified;
    entry["skipped"] = r.skipped();
    entry["errors"] = r.failures.size();
    entry["csv_report"] = text(r.report_path);
    entry["html_report"] = text(r.html_report_path);
    entry["move_manifest"] = text(r.manifest_path);
    entry["settings"] = settings.is_object() ? settings : nlohmann::ordered_json::object();
    return entry;
}

void record_history(const SortResult& result, const QString& mode, const nlohmann::ordered_json& settings) {
    // Without a destination there is no history file. The result of add_history_entries is
    // dropped, so a failed write never stops the caller.
    if (result.run_destination.isEmpty()) return;
    add_history_entries(result.run_destination, {history_entry(result, mode, settings)});
}

bool add_history_entries(const QString& destination, const std::vector<nlohmann::ordered_json>& added) {
    // Nothing to add counts as success and leaves the file untouched.
    if (added.empty()) return true;
    try {
        auto entries = load_history(destination);
        // This also sees entries already put in front during this call, so an id given twice in
        // `added` goes in once. An old entry without "id" compares as null.
        const auto held = [&](const nlohmann::ordered_json& entry) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const auto& old) { return old.value("id", nlohmann::ordered_json()) == entry["id"]; });
        };
        bool changed = false;
        for (const auto& entry : added) {
            // contains("id") is tested before held, which reads entry["id"].
            if (!entry.is_object() || !entry.contains("id") || held(entry)) continue;
            // Inserting each entry in front, in input order: adding A then B gives [B, A, old...].
            entries.insert(entries.begin(), entry);
            changed = true;
        }
        // Rewrites only when something new went in, so replaying entries the file already holds
        // costs no write.
        if (changed) write_history(destination, entries);
        return true;
    } catch (...) {
        // A history that cannot be written must not hide the run's result.
        return false;
    }
}

// The first three counters always appear, and each later line only when its count is nonzero or
// its flag or path is set.
SortResultMessage sort_result_message(const SortResult& r) {
    QStringList lines;
    lines << QStringLiteral("Kopioitu: %1").arg(format_number(r.copied))
          << QStringLiteral("Siirretty: %1").arg(format_number(r.moved))
          << QStringLiteral("Varmennettu: %1").arg(format_number(r.verified));
    if (r.duplicate_skipped) lines << QStringLiteral("Ohitettu samannimisenä duplikaattina: %1").arg(format_number(r.duplicate_skipped));
    if (r.only_new_skipped) lines << QStringLiteral("Ohitettu vain uusina: %1").arg(format_number(r.only_new_skipped));
    if (r.missing_date_skipped) lines << QStringLiteral("Ohitettu puuttuvan kuvausajan vuoksi: %1").arg(format_number(r.missing_date_skipped));
    if (r.verification_failed) lines << QStringLiteral("Varmennuksessa epäonnistui: %1").arg(format_number(r.verification_failed));
    if (!r.failures.isEmpty()) lines << QStringLiteral("Virheitä: %1").arg(format_number(r.failures.size()));
    if (r.cancelled) lines << QStringLiteral("Työ keskeytettiin käyttäjän pyynnöstä.");
    if (r.test_run && r.test_destination)
        lines << QStringLiteral("Testikansio: %1").arg(*r.test_destination)
              << QStringLiteral("Alkuperäisiä tiedostoja ei poistettu. Tarkista testikansio ennen varsinaista ajoa.");
    if (r.report_path) lines << QStringLiteral("CSV-raportti: %1").arg(*r.report_path);
    if (r.html_report_path) lines << QStringLiteral("HTML-raportti: %1").arg(*r.html_report_path);
    SortResultMessage message{lines.join(QLatin1Char('\n')), false};
    if (!r.failures.isEmpty()) {
        // Lists at most the first eight failures. With 20 failures, the count line says 20, eight
        // lines follow, and the message becomes a warning.
        message.text += QStringLiteral("\n\nEnsimmäiset virheet:\n") + r.failures.mid(0, 8).join(QLatin1Char('\n'));
        message.warning = true;
    }
    return message;
}

}  // namespace arkistomo
