/*
 * Keeps the per-user settings as one JSON document in memory, filled by load() and written back by
 * save(). load() takes the file's whole object, so members not handled here survive a later save.
 * The profile methods read and edit the document's "profiles" member directly, while device
 * aliases live in a separate DeviceAliases from load until save() turns them back into JSON. A
 * failed load makes the next save rename the unreadable file aside before writing anything.
 */
#include "settings/settings_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "common/casefold.h"
#include "common/os_error_text.h"
#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "platform/system/user_folders.h"
#include "storage/atomic_json.h"
#include "storage/json_values.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

using json = nlohmann::ordered_json;

// The starting document for a new store and for every load, so lookups of "profiles" and
// "last_settings" find objects even when no file exists.
json empty_document() {
    json document = json::object();
    document["version"] = 2;
    document["last_settings"] = json::object();
    document["profiles"] = json::object();
    document["device_aliases"] = json::object();
    return document;
}

json aliases_to_json(const DeviceAliases& aliases) {
    json stored = json::object();
    for (const auto& [key, name] : aliases.entries()) stored[key.toStdString()] = name.toStdString();
    return stored;
}

// "asetukset.json" is written through "asetukset.tmp" beside it.
QString temporary_path(const QString& settings_path) {
    // completeBaseName drops only the last suffix, so "a.b.json" gives "a.b.tmp";
    // atomic_text_write instead appends ".tmp" to the whole name.
    const QFileInfo info(settings_path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".tmp"));
}

std::optional<json> read_document(const QString& path) {
    // Never blocks on a FIFO put in the file's place.
    const std::optional<QByteArray> bytes = read_file_shared(path);
    if (!bytes) return std::nullopt;
    // The parser rejects bytes that are not UTF-8 as well as broken JSON.
    json parsed = json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
    // Valid JSON that is not an object, such as an array, is refused too, because the store looks
    // its document up by member name.
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

}  // namespace

QString application_settings_path() {
    const QString root = from_fs_path(sys::settings_root());
    return QDir::toNativeSeparators(
        QDir(root).filePath(SETTINGS_FOLDER_NAME + QLatin1Char('/') + SETTINGS_FILE_NAME));
}

QString create_settings_folder(const QString& settings_path) {
    std::error_code error;
    const auto folder = to_fs_path(QFileInfo(settings_path).absolutePath());
    std::filesystem::create_directories(folder, error);
    // A plain file standing where the folder should be is reported as not a directory instead of
    // passing as success.
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    return error ? os_error_text(error) : QString();
}

DeviceAliases device_aliases_from_json(const json& stored) {
    DeviceAliases aliases;
    if (!stored.is_object()) return aliases;
    for (const auto& [raw, name] : stored.items()) {
        const QString key = device_alias_key(QString::fromStdString(raw));
        const QString display = clean_folder_component(json_text_form(name), QString());
        // An entry is kept only when both the normalised key and the cleaned name are non-empty;
        // set() with a key seen before replaces the earlier name.
        if (!key.isEmpty() && !display.isEmpty()) aliases.set(key, display);
    }
    return aliases;
}

SettingsStore::SettingsStore(QString path) : path_(std::move(path)), data_(empty_document()) {}

void SettingsStore::load() {
    data_ = empty_document();
    device_aliases_ = DeviceAliases();
    load_failed_ = false;
    if (!QFileInfo::exists(path_)) return;
    std::optional<json> document = read_document(path_);
    if (!document) {
        // The flag makes the next save move this file aside instead of overwriting it.
        load_failed_ = true;
        return;
    }
    data_ = std::move(*document);
    // From here on device_aliases_ is the live copy; the document's member is refreshed from it
    // only in save().
    if (const auto it = data_.find("device_aliases"); it != data_.end())
        device_aliases_ = device_aliases_from_json(*it);
}

json SettingsStore::last_settings() const {
    const auto it = data_.find("last_settings");
    return it == data_.end() ? json::object() : *it;
}

std::vector<Profile> SettingsStore::profiles() {
    std::vector<Profile> valid;
    const auto it = data_.find("profiles");
    if (it == data_.end()) return valid;
    // profiles() repairs the document as it reads: a non-object member becomes {}, and entries
    // whose payload is not an object are dropped, so {"a": {}, "b": 3} returns only "a" and leaves
    // {"a": {}} stored. cleaned holds a subset of the keys, so equal sizes mean nothing was
    // dropped and the member is left as it was.
    if (!it->is_object()) {
        *it = json::object();
        return valid;
    }
    json cleaned = json::object();
    for (const auto& [name, payload] : it->items()) {
        if (!payload.is_object()) continue;
        valid.emplace_back(QString::fromStdString(name), payload);
        cleaned[name] = payload;
    }
    if (cleaned.size() != it->size()) *it = std::move(cleaned);
    return valid;
}

QStringList SettingsStore::sorted_profile_names() {
    std::vector<Profile> stored = profiles();
    std::vector<std::pair<QString, QString>> keyed;
    for (const auto& [name, payload] : stored) keyed.emplace_back(casefold(name), name);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& entry : keyed) names << entry.second;
    return names;
}

// Exact, case-sensitive match on the name; profiles() runs first, so a lookup may also clean the
// stored map.
std::optional<json> SettingsStore::profile(const QString& name) {
    for (auto& [stored_name, payload] : profiles())
        if (stored_name == name) return payload;
    return std::nullopt;
}

void SettingsStore::set_profile(const QString& name, const json& payload) {
    json& stored = data_["profiles"];
    // operator[] creates the member when absent; a non-object value is replaced, and a profile of
    // the same name is overwritten.
    if (!stored.is_object()) stored = json::object();
    stored[name.toStdString()] = payload;
}

void SettingsStore::remove_profile(const QString& name) {
    const auto it = data_.find("profiles");
    if (it != data_.end() && it->is_object()) it->erase(name.toStdString());
}

// A file that could not be read is the user's own: it may hold profiles
// and aliases worth saving by hand, so it is renamed aside, never replaced.
bool SettingsStore::keep_damaged_file(SettingsSaveResult& result) {
    if (!QFileInfo::exists(path_)) return true;
    const QFileInfo info(path_);
    // The kept name is the settings file's base name, ".vioittunut-", the local time to the
    // second, "-2" up to "-100" when earlier names exist, and ".json". When all hundred names are
    // taken or the rename fails, false makes save() give up without writing.
    const QString stem = info.dir().filePath(
        QStringLiteral("%1.vioittunut-%2")
            .arg(info.completeBaseName(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString kept = stem + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt)) +
                             QStringLiteral(".json");
        if (QFileInfo::exists(kept)) continue;
        if (!QFile::rename(path_, kept)) return false;
        result.kept_damaged_file = QDir::toNativeSeparators(kept);
        return true;
    }
    return false;
}

SettingsSaveResult SettingsStore::save(const json& last_settings) {
    // The document is updated before any write, so even a failed save leaves the new values in
    // memory for the next attempt.
    data_["version"] = 2;
    data_["last_settings"] = last_settings;
    data_["device_aliases"] = aliases_to_json(device_aliases_);
    SettingsSaveResult result;
    if (load_failed_) {
        if (!keep_damaged_file(result)) return result;
        // Cleared only after the rename, so a failed rename is retried on the next save and the
        // damaged file is never written over.
        load_failed_ = false;
    }
    try {
        if (!create_settings_folder(path_).isEmpty()) return result;
        // json_text uses the strict handler, so a string that is not valid UTF-8 throws here and
        // ends in the catch below.
        const std::string text = json_text(data_);
        const QString temporary = temporary_path(path_);
        write_file_durably(temporary,
                           QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
        replace_file_durably(temporary, path_);
        result.saved = true;
    } catch (...) {
        // Settings are a convenience: a failed save is silent and the old
        // file stays whole, because only the temporary file was written.
    }
    return result;
}

}  // namespace arkistomo
