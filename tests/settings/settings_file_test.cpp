// The settings file: what loading makes of every kind of file a user may
// have, what a save writes, and the saved workflows.

#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/settings_payload.h"
#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "support/unprivileged.h"

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

// Each test gets a fresh temporary folder, and the settings file sits in its "Arkistomo"
// subfolder. Tests that never call write start with no settings file at all.
class SettingsFile : public ::testing::Test {
protected:
    test::TempFolder tmp;
    QString path = tmp.file(QStringLiteral("Arkistomo/asetukset.json"));

    void write(const QByteArray& bytes) {
        QDir().mkpath(tmp.file(QStringLiteral("Arkistomo")));
        test::write_file(path, bytes);
    }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parses whatever the store last wrote, so a test fails with an exception if the saved file is
    // not valid JSON.
    json saved() const { return json::parse(read(path).toStdString()); }
    // Returns member names in stored order, which ordered_json keeps, so tests can assert the
    // exact key order of a saved document.
    std::vector<std::string> keys(const json& object) const {
        std::vector<std::string> names;
        for (const auto& item : object.items()) names.push_back(item.key());
        return names;
    }
    // Lists only the set-aside copies of a damaged settings file, found by their name pattern in
    // the settings folder.
    QStringList kept_files() const {
        return QDir(tmp.file(QStringLiteral("Arkistomo")))
            .entryList({QStringLiteral("asetukset.vioittunut-*.json")}, QDir::Files);
    }
};

TEST_F(SettingsFile, AnEmptyObjectLoadsAsDefaultsAndSavesWithoutProfiles) {
    write("{}");
    SettingsStore store(path);
    store.load();
    EXPECT_FALSE(store.load_failed());
    const OptionValues defaults;
    const auto applied = options_from_payload(store.last_settings());
    ASSERT_TRUE(applied);
    EXPECT_EQ(settings_payload(*applied), settings_payload(defaults));

    ASSERT_TRUE(store.save(settings_payload(defaults)).saved);
    const json document = saved();
    // The loaded file had no profiles key, so the save adds none. A missing file, by contrast,
    // gets one in the next test.
    EXPECT_EQ(keys(document), (std::vector<std::string>{"version", "last_settings", "device_aliases"}));
    EXPECT_EQ(document["version"], 2);
    EXPECT_EQ(keys(document["last_settings"]),
              (std::vector<std::string>{
                  "source", "destination", "mode", "subfolders", "fallback_policy",
                  "duplicate_policy", "only_new", "structure_policy", "month_format",
                  "device_grouping", "separate_media", "default_device", "rename_policy",
                  "verify_policy", "include_images", "include_raw", "include_videos",
                  "include_sidecars", "excluded_folders", "update_url"}));
    // Two-space indentation, non-ASCII as is, no line break at the end.
    const QByteArray text = read(path);
    EXPECT_TRUE(text.contains("\n  \"version\": 2,"));
    EXPECT_TRUE(text.contains("Recycle Bin"));
    EXPECT_FALSE(text.endsWith('\n'));
    // A successful save leaves no temporary file next to the settings file.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("Arkistomo/asetukset.tmp"))));
}

// No file at all is not a failed load, and a save then writes every top-level key, including an
// empty profiles object, in this order.
TEST_F(SettingsFile, AMissingFileGivesTheFullEmptyDocument) {
    SettingsStore store(path);
    store.load();
    EXPECT_FALSE(store.load_failed());
    ASSERT_TRUE(store.save(json::object()).saved);
    EXPECT_EQ(keys(saved()),
              (std::vector<std::string>{"version", "last_settings", "profiles", "device_aliases"}));
}

// Top-level keys the store does not know survive the save in their original order, version is
// raised to 2, and last_settings is replaced whole, so its unknown "vanha" member is lost.
TEST_F(SettingsFile, KeepsTheFilesKeyOrderAndUnknownKeysButRebuildsTheLastSettings) {
    write(R"({"oma": [1, 2], "device_aliases": {}, "last_settings": {"vanha": true, "mode": "move"}, "version": 1})");
    SettingsStore store(path);
    store.load();
    ASSERT_TRUE(store.save(settings_payload(OptionValues{})).saved);
    const json document = saved();
    EXPECT_EQ(keys(document),
              (std::vector<std::string>{"oma", "device_aliases", "last_settings", "version"}));
    EXPECT_EQ(document["oma"], json::parse("[1, 2]"));
    EXPECT_EQ(document["version"], 2);
    EXPECT_FALSE(document["last_settings"].contains("vanha"));
}

// Alias keys are folded to lower case and blank keys dropped. A value made only of the characters
// "<>:*?" drops its entry. Of two keys that fold alike, the later value wins, and a number value
// is kept as its text.
TEST_F(SettingsFile, AliasesAreCleanedCaseFoldedAndWrittenBackCleaned) {
    write(R"({"device_aliases": {
        "SONY ILCE-6700": "Sony a6700",
        "Kamera": "<>:*?",
        "  ": "Tyhjä",
        "sony ilce-6700": "Sony A6700 toinen",
        "STRASSE": 12
    }})");
    SettingsStore store(path);
    store.load();
    const DeviceAliases expected{{"sony ilce-6700", "Sony A6700 toinen"}, {"strasse", "12"}};
    EXPECT_EQ(store.device_aliases(), expected);
    EXPECT_EQ(store.device_aliases().entries().front().first, QStringLiteral("sony ilce-6700"));
    ASSERT_TRUE(store.save(json::object()).saved);
    EXPECT_EQ(saved()["device_aliases"],
              json::parse(R"({"sony ilce-6700": "Sony A6700 toinen", "strasse": "12"})"));
}

// A payload that is not an object gives no options at all.
TEST_F(SettingsFile, PayloadValuesFallBackToTheirDefaults) {
    const OptionValues defaults;
    EXPECT_FALSE(options_from_payload(json::array()));
    EXPECT_FALSE(options_from_payload(json("teksti")));

    const auto odd = options_from_payload(json::parse(R"({
        "mode": "MOVE",
        "fallback_policy": "Siirrä kansioon Päivämäärä epävarma",
        "structure_policy": "year_month_day",
        "verify_policy": 5,
        "default_device": 12,
        "source": "  /kuvat  ",
        "subfolders": 0,
        "separate_media": "ei",
        "only_new": [],
        "include_images": null,
        "include_raw": {},
        "include_videos": "",
        "excluded_folders": "",
        "update_url": ""
    })"));
    ASSERT_TRUE(odd);
    // Choice texts are matched exactly: "MOVE" and the unknown fallback text give the defaults,
    // and a number where text is expected gives the default too, except for default_device, which
    // turns 12 into "12".
    EXPECT_EQ(odd->mode, QStringLiteral("copy"));
    EXPECT_EQ(odd->fallback_policy, QStringLiteral("uncertain"));
    EXPECT_EQ(odd->structure_policy, QStringLiteral("year_month_day"));
    EXPECT_EQ(odd->verify_policy, QStringLiteral("size_mtime"));
    EXPECT_EQ(odd->default_device, QStringLiteral("12"));
    EXPECT_EQ(odd->source, QStringLiteral("  /kuvat  ")) << "texts are applied as stored";
    // A present flag takes the truth of its stored value: zero, null, an empty text, an empty
    // array and an empty object are off, and a non-empty text is on. Only a missing flag falls
    // back to its default.
    EXPECT_FALSE(odd->include_subfolders);
    EXPECT_TRUE(odd->separate_media) << "a non-empty text counts as on";
    EXPECT_FALSE(odd->only_new);
    EXPECT_FALSE(odd->include_images);
    EXPECT_FALSE(odd->include_raw);
    EXPECT_FALSE(odd->include_videos);
    EXPECT_TRUE(odd->include_sidecars) << "a missing flag takes its default";
    EXPECT_EQ(odd->excluded_folders, QString()) << "an empty list skips no folder";
    EXPECT_EQ(odd->update_url, QString()) << "an empty address switches the check off";

    // Keys absent from the payload keep their defaults, so a payload with only a mode still
    // carries the default folder list and update address.
    const auto moved = options_from_payload(json::parse(R"({"mode": "move"})"));
    EXPECT_EQ(moved->mode, QStringLiteral("move"));
    EXPECT_EQ(moved->excluded_folders, defaults.excluded_folders);
    EXPECT_EQ(moved->update_url, defaults.update_url);
    EXPECT_TRUE(moved->update_url.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(moved->update_url.endsWith(QStringLiteral("/arkistomo/paivitys.json")));
}

// Covers three kinds of unreadable file: cut-off JSON, bytes that are not UTF-8, and a top level
// that is not an object. Each must count as a failed load with no profiles.
TEST_F(SettingsFile, ADamagedFileIsKeptAsideByTheFirstSaveNotLost) {
    const QByteArray cases[] = {
        "{\"profiles\": {\"Loma\": {}},",      // cut JSON
        "{\"profiles\": {\"Lo\xff\": {}}}",     // not UTF-8
        "[\"profiles\"]",                       // no object at the top
    };
    for (const QByteArray& bytes : cases) {
        // Clears copies kept by the previous case, so each case starts with none and the count
        // check below stays exact.
        for (const QString& name : kept_files())
            QFile::remove(tmp.file(QStringLiteral("Arkistomo/") + name));
        write(bytes);
        SettingsStore store(path);
        store.load();
        EXPECT_TRUE(store.load_failed()) << bytes.toStdString();
        EXPECT_TRUE(store.profiles().empty());

        const SettingsSaveResult first = store.save(json::object());
        EXPECT_TRUE(first.saved);
        ASSERT_EQ(kept_files().size(), 1) << bytes.toStdString();
        const QString kept = tmp.file(QStringLiteral("Arkistomo/") + kept_files().front());
        EXPECT_EQ(read(kept), bytes);
        // The save result reports where the damaged bytes went, in the platform's native path
        // form.
        EXPECT_EQ(first.kept_damaged_file, QDir::toNativeSeparators(kept));
        EXPECT_TRUE(kept_files().front().contains(QRegularExpression(
            QStringLiteral("^asetukset\\.vioittunut-\\d{8}_\\d{6}\\.json$"))));
        EXPECT_EQ(saved()["version"], 2);

        // Only the first save after a failed load sets the old file aside; later saves report
        // nothing kept and add no copy.
        const SettingsSaveResult second = store.save(json::object());
        EXPECT_TRUE(second.saved);
        EXPECT_TRUE(second.kept_damaged_file.isEmpty());
        EXPECT_EQ(kept_files().size(), 1);
    }
}

// Profiles that are not objects, such as "rikki": 5, are dropped. The rest are listed sorted by
// folded name, and the two names that fold alike appear with "Loma" before "loma".
TEST_F(SettingsFile, ProfilesAreObjectsSortedByTheirFoldedNames) {
    write(R"({"profiles": {"b": {}, "Loma": {"mode": "move"}, "rikki": 5, "a": {}, "loma": {}}})");
    SettingsStore store(path);
    store.load();
    EXPECT_EQ(store.sorted_profile_names(), (QStringList{"a", "b", "Loma", "loma"}));
    EXPECT_EQ(store.profile(QStringLiteral("Loma")), json::parse(R"({"mode": "move"})"));
    EXPECT_FALSE(store.profile(QStringLiteral("LOMA"))) << "names are compared exactly";
    EXPECT_FALSE(store.profile(QStringLiteral("rikki")));
    ASSERT_TRUE(store.save(json::object()).saved);
    // A save writes profiles in the file's own order, not the sorted one, without the dropped
    // entry.
    EXPECT_EQ(keys(saved()["profiles"]), (std::vector<std::string>{"b", "Loma", "a", "loma"}));

    // Loading again on the same store replaces its profiles, and a profiles value that is not an
    // object yields none.
    write(R"({"profiles": "ei lista"})");
    store.load();
    EXPECT_TRUE(store.sorted_profile_names().isEmpty());
    store.set_profile(QStringLiteral("Uusi"), json::object());
    EXPECT_EQ(store.sorted_profile_names(), QStringList{"Uusi"});
    store.remove_profile(QStringLiteral("Uusi"));
    EXPECT_TRUE(store.sorted_profile_names().isEmpty());
}

// The settings folder is made read-only and the store runs without privileges, so the save cannot
// write. It must report failure and leave the file byte for byte as it was.
TEST_F(SettingsFile, ASaveThatCannotWriteLeavesTheOldFileWhole) {
    write(R"({"profiles": {"Loma": {}}})");
    const QString folder = tmp.file(QStringLiteral("Arkistomo"));
    // The temporary root must be enterable for the unprivileged run to reach the settings folder
    // at all.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const QString settings_path = path;
    const auto outcome = test::run_unprivileged([settings_path] {
        SettingsStore store(settings_path);
        store.load();
        store.set_profile(QStringLiteral("Toinen"), json::object());
        return QStringList{store.save(json::object()).saved ? QStringLiteral("tallennettu")
                                                            : QStringLiteral("ei")};
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // An empty outcome means the unprivileged run produced no result, so nothing else can be
    // checked.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, QStringList{QStringLiteral("ei")});
    EXPECT_EQ(read(path), QByteArray(R"({"profiles": {"Loma": {}}})"));
}

// The settings path is derived from XDG_CONFIG_HOME, and computing it creates nothing.
// create_settings_folder returns empty text on success and non-empty text when it cannot make the
// folder.
TEST_F(SettingsFile, ThePathFollowsTheConfigFolderAndTheFolderIsMadeOnRequest) {
    const QByteArray saved_value = qgetenv("XDG_CONFIG_HOME");
    // (TempFolder::file would create the folders this test looks for.)
    const QDir root(tmp.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    const QString settings_path = application_settings_path();
    // The variable is restored right after the call, so later tests see the original environment
    // whatever the checks below report.
    qputenv("XDG_CONFIG_HOME", saved_value);
    EXPECT_EQ(settings_path, root.filePath(QStringLiteral("config/Arkistomo/asetukset.json")));
    EXPECT_FALSE(root.exists(QStringLiteral("config"))) << "computing creates nothing";
    EXPECT_EQ(create_settings_folder(settings_path), QString());
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("config/Arkistomo"))).isDir());

    // A plain file where a folder is needed makes creation fail, which shows as a non-empty
    // return.
    test::write_file(tmp.file(QStringLiteral("tiedosto")), "x");
    EXPECT_NE(create_settings_folder(tmp.file(QStringLiteral("tiedosto/Arkistomo/asetukset.json"))),
              QString());
}

}  // namespace
}  // namespace arkistomo
