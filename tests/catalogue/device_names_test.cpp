/*
 * Tests how a device name is built for a media file. Any text is made into one folder-name
 * component, and known camera models are mapped to display names. Screenshots and WhatsApp media
 * are recognised from the file name. User aliases are kept under folded keys. resolve_device_name
 * combines all of these in a fixed order of precedence. Each result is a DeviceName pair: a name
 * and a source text. Both use the vocabulary's wording, such as UNKNOWN_DEVICE and
 * DEVICE_SOURCE_FILENAME.
 */
#include "catalogue/device_names.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// Builds QStrings from UTF-8 literals, so the non-ASCII cases read as written.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Gives a readable name and source of a result for failure messages.
std::string show(const DeviceName& device) {
    return (device.device_name + u8(" / ") + device.device_source).toStdString();
}

TEST(CleanFolderComponent, MakesAnyTextOneSafeName) {
    // Forbidden path characters and control characters become a single space, and any white space
    // collapses and is trimmed. Trailing dots go, while leading dots stay. A text with nothing
    // left becomes UNKNOWN_DEVICE.
    const std::pair<QString, QString> cases[] = {
        {u8("a<b>c"), u8("a b c")},
        {u8("C:\\Kuvat"), u8("C Kuvat")},
        {u8("a/\\|?*\"b"), u8("a b")},  // a run of forbidden characters is one space
        {u8("Canon: EOS/R5"), u8("Canon EOS R5")},
        {u8("  Sony\t\n  a6700  "), u8("Sony a6700")},
        {u8("Sony a6700..."), u8("Sony a6700")},
        {u8(".thumbnails"), u8(".thumbnails")},  // leading dots stay
        {u8("tab\x01" "bell\x1f" "end"), u8("tab bell end")},
        {QString(QChar(0)) + u8("x"), u8("x")},
        {u8("Kamera\u00a0\u2003nimi"), u8("Kamera nimi")},  // any white space collapses
        {u8("Äänitys ß"), u8("Äänitys ß")},
        {u8(""), u8("Tuntematon laite")},
        {u8("???"), u8("Tuntematon laite")},
        {u8("..."), u8("Tuntematon laite")},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(clean_folder_component(value), expected) << value.toStdString();
    // The second argument replaces the unknown-device name for an empty result, so an empty
    // fallback gives empty text.
    EXPECT_EQ(clean_folder_component(u8("???"), QString()), QString());
    EXPECT_EQ(clean_folder_component(u8(""), u8("tiedosto")), u8("tiedosto"));
}

// Windows drops dots and spaces from the end of a folder name, so a name
// that ends in one would be a different folder on disk than the planned one.
TEST(CleanFolderComponent, NeverEndsWithASpaceOrADot) {
    const std::pair<QString, QString> cases[] = {
        {u8("Sony a6700 ."), u8("Sony a6700")},
        {u8("a . . ."), u8("a")},
        {u8("x:."), u8("x")},
        {QString(99, u'a') + u8(" b"), QString(99, u'a')},  // cut after the space
        {QString(99, u'a') + u8(".b"), QString(99, u'a')},  // cut after the dot
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(clean_folder_component(value), expected) << value.toStdString();
}

TEST(CleanFolderComponent, KeepsTheFirstHundredCharacters) {
    // The limit is counted in code points, not UTF-16 units.
    EXPECT_EQ(clean_folder_component(QString(150, u'k')), QString(100, u'k'));
    // Characters outside the basic plane count once and are never cut in half.
    QString cameras;
    for (int i = 0; i < 150; ++i) cameras += u8("\U0001F4F7");
    // 150 emoji take two UTF-16 units each. Cutting to 100 code points gives 200 units, and the
    // last unit is the low half of a whole pair.
    const QString cut = clean_folder_component(cameras);
    EXPECT_EQ(cut.size(), 200);
    EXPECT_TRUE(cut.back().isLowSurrogate());
    // 99 letters, then one emoji, then x, is 101 code points. The cut keeps the emoji whole and
    // drops only the x.
    EXPECT_EQ(clean_folder_component(QString(99, u'k') + u8("\U0001F4F7x")),
              QString(99, u'k') + u8("\U0001F4F7"));
}

TEST(NormalizeDeviceName, MapsKnownModelsAndKeepsOthers) {
    // Known models match whatever their case, separators or spacing, and the maker is added when
    // it is missing. ILCE-67000 shows that only the exact model maps. Other texts are only
    // cleaned, with their letter case kept. Text that cleans to nothing gives empty, not the
    // unknown-device name.
    const std::pair<const char*, const char*> cases[] = {
        {"SONY ILCE-6700", "Sony a6700"},
        {"Sony ILCE_6700", "Sony a6700"},
        {"ILCE-6700", "Sony a6700"},
        {"  sony   ilce 6700 ", "Sony a6700"},
        {"SONY DSC-RX10M4", "Sony RX10 IV"},
        {"DSC-RX10M4", "Sony RX10 IV"},
        {"Google Pixel 7 Pro", "Google Pixel 7 Pro"},
        {"Pixel 7 Pro", "Google Pixel 7 Pro"},
        {"Canon EOS 5D Mark IV", "Canon EOS 5D Mark IV"},
        {"apple iPhone 15", "apple iPhone 15"},  // letter case kept
        {"Canon: EOS/R5", "Canon EOS R5"},
        {"ILCE-67000", "ILCE-67000"},
        {"???", ""},
        {"", ""},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(normalize_device_name(u8(raw)), u8(expected)) << raw;
}

TEST(DeviceFromFilename, RecognisesScreenshotsAndWhatsApp) {
    const DeviceName screenshot{u8("Kuvakaappaukset"), u8("Tiedostonimi")};
    const DeviceName whatsapp{u8("WhatsApp"), u8("Tiedostonimi")};
    // A default DeviceName means the file name gave no guess.
    const DeviceName none{};
    // A WA run counts only when no letter touches it on either side and enough digits follow it:
    // wa123 counts, while swa1234, IMG-WA0001x and IMG_WA12 do not. A capture name counts only at
    // the start of the base name.
    const std::pair<const char*, DeviceName> cases[] = {
        {"/k/Screenshot_20240623-142855.png", screenshot},
        {"/k/Screen Shot 2024-06-23 at 14.28.55.png", screenshot},
        {"/k/capture_001.jpg", screenshot},
        {"/k/CAPTURE.JPG", screenshot},
        {"/k/my capture.jpg", none},
        {"/k/IMG-20240623-WA0001.jpg", whatsapp},
        {"/k/WhatsApp Image 2024-06-23.jpeg", whatsapp},
        {"/k/VID-20240623-WA0012.mp4", whatsapp},
        {"/k/wa123.jpg", whatsapp},
        {"/k/x_WA12345_y.jpg", whatsapp},
        {"/k/IMG_WA12.jpg", none},
        {"/k/swa1234.jpg", none},
        {"/k/IMG-WA0001x.jpg", none},
        {"/screenshots/IMG_0001.jpg", none},  // only the file's own name counts
        {"/k/IMG_0001.JPG", none},
        {"/k/WA0001.screenshot", whatsapp},   // the extension is not part of the name
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(device_from_filename(u8(path)), expected) << path << ": "
                                                            << show(device_from_filename(u8(path)));
}

// Setting an existing key replaces its value in place. That is why the sony key is still at
// position 0 after the third set, and the size stays 2.
TEST(DeviceAliases, KeepsInsertionOrderAndReplacesInPlace) {
    DeviceAliases aliases;
    aliases.set(u8("sony ilce-6700"), u8("A-kamera"));
    aliases.set(u8("pixel 7"), u8("Puhelin"));
    aliases.set(u8("sony ilce-6700"), u8("B-kamera"));
    ASSERT_EQ(aliases.size(), 2u);
    EXPECT_EQ(aliases.entries()[0], (DeviceAliases::Entry{u8("sony ilce-6700"), u8("B-kamera")}));
    EXPECT_EQ(*aliases.find(u8("pixel 7")), u8("Puhelin"));
    // find compares keys as stored, without folding, and gives nullptr when nothing matches.
    EXPECT_EQ(aliases.find(u8("Pixel 7")), nullptr);  // keys are already folded
    EXPECT_TRUE(aliases.remove(u8("pixel 7")));
    // remove reports whether an entry was there, so a second removal gives false.
    EXPECT_FALSE(aliases.remove(u8("pixel 7")));
    EXPECT_EQ(aliases, (DeviceAliases{{u8("sony ilce-6700"), u8("B-kamera")}}));
    // Equality ignores insertion order but compares the values.
    EXPECT_EQ((DeviceAliases{{u8("a"), u8("1")}, {u8("b"), u8("2")}}),
              (DeviceAliases{{u8("b"), u8("2")}, {u8("a"), u8("1")}}));
    EXPECT_NE((DeviceAliases{{u8("a"), u8("1")}}), (DeviceAliases{{u8("a"), u8("2")}}));
}

TEST(DeviceAliasKey, CleansAndFoldsTheRawText) {
    // device_alias_key cleans the text the same way as a folder component. It then folds case
    // fully, so ß becomes ss. Text that cleans to nothing gives an empty key.
    EXPECT_EQ(device_alias_key(u8("SONY ILCE-6700")), u8("sony ilce-6700"));
    EXPECT_EQ(device_alias_key(u8("  STRASSE:Kamera. ")), u8("strasse kamera"));
    EXPECT_EQ(device_alias_key(u8("Straße")), u8("strasse"));
    EXPECT_EQ(device_alias_key(u8("???")), QString());
}

TEST(ResolveDeviceName, TakesTheFirstRuleThatApplies) {
    // The canon alias is empty, and the nikon alias cleans to nothing. These two cases show that
    // an empty alias is skipped, while an alias that cleans to nothing is still used.
    const DeviceAliases aliases{{u8("sony ilce-6700"), u8("Oma: Sony")},
                                {u8("canon eos r5"), u8("")},
                                {u8("strasse cam"), u8("Katukamera")},
                                {u8("nikon z6"), u8("???")}};
    struct Case {
        const char* raw;
        const char* path;
        const char* default_device;
        DeviceName expected;
    };
    const Case cases[] = {
        {"SONY ILCE-6700", "/k/a.jpg", "", {u8("Oma Sony"), u8("Käyttäjän nimi")}},
        {" sony ILCE-6700. ", "/k/a.jpg", "", {u8("Oma Sony"), u8("Käyttäjän nimi")}},
        {"STRAßE CAM", "/k/a.jpg", "", {u8("Katukamera"), u8("Käyttäjän nimi")}},
        {"NIKON Z6", "/k/a.jpg", "", {u8("Tuntematon laite"), u8("Käyttäjän nimi")}},
        // An empty alias does not count: the metadata decides.
        {"Canon EOS R5", "/k/a.jpg", "", {u8("Canon EOS R5"), u8("Metatieto")}},
        {"Canon EOS 5D Mark IV", "/k/a.jpg", "", {u8("Canon EOS 5D Mark IV"), u8("Metatieto")}},
        {"SONY DSC-RX10M4", "/k/a.jpg", "Oma", {u8("Sony RX10 IV"), u8("Metatieto")}},
        // Metadata wins over the file name and the default device.
        {"Google Pixel 7 Pro", "/k/Screenshot_1.png", "Oma",
         {u8("Google Pixel 7 Pro"), u8("Metatieto")}},
        // Only forbidden characters count as no metadata.
        {"???", "/k/Screenshot_1.png", "Oma", {u8("Kuvakaappaukset"), u8("Tiedostonimi")}},
        {"???", "/k/IMG-20240623-WA0001.jpg", "", {u8("WhatsApp"), u8("Tiedostonimi")}},
        {"???", "/k/a.jpg", "  Oma  kamera  ", {u8("Oma kamera"), u8("Lähdekansion oletus")}},
        {"", "/k/a.jpg", "Oma<kamera>", {u8("Oma kamera"), u8("Lähdekansion oletus")}},
        {"", "/k/a.jpg", "...", {u8("Tuntematon laite"), u8("Tuntematon")}},
        {"", "/k/a.jpg", "", {u8("Tuntematon laite"), u8("Tuntematon")}},
    };
    for (const Case& c : cases) {
        const DeviceName got = resolve_device_name(u8(c.raw), u8(c.path), u8(c.default_device), aliases);
        EXPECT_EQ(got, c.expected) << c.raw << " | " << c.path << ": " << show(got);
    }
}

}  // namespace
}  // namespace arkistomo
