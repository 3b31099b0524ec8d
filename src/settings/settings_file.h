#pragma once
// The per-user settings file "asetukset.json": the options last used, the
// saved workflows (profiles) and the user's device aliases, in one JSON
// document. The window reads it once at start, writes it shortly after
// every change and on close; the command line only reads it.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/device_names.h"

namespace arkistomo {

/// Where the settings file lives: "Arkistomo/asetukset.json" under APPDATA
/// on Windows (AppData/Roaming in the home folder when it is not set), under
/// XDG_CONFIG_HOME elsewhere (~/.config when it is not set). Creates nothing.
QString application_settings_path();

/// Creates the settings file's folder with its parents. Gives "" or the
/// system's description of why it could not be created.
QString create_settings_folder(const QString& settings_path);

/// The device aliases a stored alias object gives: both sides cleaned for
/// folder names, the key case-folded, entries that clean to nothing dropped,
/// a later entry winning over an earlier one with the same key.
DeviceAliases device_aliases_from_json(const nlohmann::ordered_json& stored);

/// A named saved workflow and its settings payload.
using Profile = std::pair<QString, nlohmann::ordered_json>;

/// What happened when the settings were written.
struct SettingsSaveResult {
    bool saved = false;
    /// Where a settings file that could not be read was kept before it was
    /// replaced; set only by the save that kept it.
    QString kept_damaged_file;
};

class SettingsStore {
public:
    explicit SettingsStore(QString path = QString());

    const QString& path() const { return path_; }

    /// Reads the file. A missing file gives the empty document; a file that
    /// cannot be read, is not UTF-8 JSON or holds no object gives it too, and
    /// is kept aside by the first save instead of being lost.
    void load();

    /// True when the file existed but could not be used.
    bool load_failed() const { return load_failed_; }

    /// The stored last settings (an empty object when none are stored).
    nlohmann::ordered_json last_settings() const;

    DeviceAliases& device_aliases() { return device_aliases_; }
    const DeviceAliases& device_aliases() const { return device_aliases_; }

    /// The profiles whose payload is an object, in stored order. Entries of
    /// another kind are dropped from the document, so the next save writes
    /// the cleaned map.
    std::vector<Profile> profiles();
    /// The profile names sorted by their case-folded form; names that fold
    /// alike keep their stored order.
    QStringList sorted_profile_names();
    std::optional<nlohmann::ordered_json> profile(const QString& name);
    void set_profile(const QString& name, const nlohmann::ordered_json& payload);
    void remove_profile(const QString& name);

    /// Writes the document with these last settings and the current device
    /// aliases through "asetukset.tmp" and one atomic replace. Never throws:
    /// a failure leaves the old file as it was.
    SettingsSaveResult save(const nlohmann::ordered_json& last_settings);

    /// The whole document as it is in memory.
    const nlohmann::ordered_json& document() const { return data_; }

private:
    bool keep_damaged_file(SettingsSaveResult& result);

    QString path_;
    nlohmann::ordered_json data_;
    DeviceAliases device_aliases_;
    bool load_failed_ = false;
};

}  // namespace arkistomo
