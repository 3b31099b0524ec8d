/*
 * Checks two things built from OptionValues. The first is the preview signature, a fixed list of
 * sixteen option texts that the tests expect to change only when an option shaping the planned
 * layout changes. The second is the ScanOptions that scan_options builds from the options, an
 * explicit source and destination, and device aliases. Signatures are compared as plain string
 * lists, so both the order of the texts and the exact spelling of each one matter.
 */
#include "settings/option_values.h"

#include <gtest/gtest.h>

#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

TEST(PreviewSignature, HasSixteenTextsInOrder) {
    OptionValues v;
    v.source = QStringLiteral("  /lahde ");
    v.destination = QStringLiteral("/kohde");
    v.default_device = QStringLiteral(" Sony ");
    v.excluded_folders = QStringLiteral("cache; Temp ");
    const PreviewSignature s = preview_signature(v, DeviceAliases{});
    ASSERT_EQ(s.size(), 16);
    // Source and default device come out trimmed, flags come out as "True" or "False" and an empty
    // alias map as "{}", while the excluded-folder text keeps its spaces exactly as typed.
    EXPECT_EQ(s, (QStringList{"/lahde", "/kohde", "True", "uncertain", "year_month", "number",
                              "none", "False", "Sony", "original", "{}", "True", "True", "True",
                              "True", "cache; Temp "}));
}

TEST(PreviewSignature, ChangesOnlyWithPlanRelevantOptions) {
    OptionValues base;
    base.source = QStringLiteral("/lahde");
    base.excluded_folders = DEFAULT_EXCLUDED_FOLDERS;
    const PreviewSignature reference = preview_signature(base, {});

    OptionValues same = base;
    same.source += QLatin1Char(' ');
    same.mode = QStringLiteral("move");
    same.duplicate_policy = QStringLiteral("rename");
    same.only_new = true;
    same.verify_policy = QStringLiteral("sha256");
    // A trailing space on the source and different copy-or-move, duplicate, only-new and verify
    // choices all leave the signature equal, because none of them changes the preview.
    EXPECT_EQ(preview_signature(same, {}), reference);

    OptionValues excluded = base;
    excluded.excluded_folders += QLatin1Char(' ');
    // Unlike the source, the excluded-folder text enters the signature untrimmed, so one added
    // space already counts as a change.
    EXPECT_NE(preview_signature(excluded, {}), reference);
    OptionValues videos = base;
    videos.include_videos = false;
    EXPECT_NE(preview_signature(videos, {}), reference);
    EXPECT_NE(preview_signature(base, DeviceAliases{{"sony ilce-6700", "Oma kamera"}}), reference);
}

TEST(PreviewSignature, AliasMapsWithTheSameEntriesInAnyOrderAreEqual) {
    const DeviceAliases a{{"sony", "Sony"}, {"äiti", "Äidin puhelin"}, {"pixel", "Pixel"}};
    const DeviceAliases b{{"pixel", "Pixel"}, {"sony", "Sony"}, {"äiti", "Äidin puhelin"}};
    EXPECT_EQ(device_aliases_signature_text(a), device_aliases_signature_text(b));
    EXPECT_NE(device_aliases_signature_text(a),
              device_aliases_signature_text(DeviceAliases{{"sony", "Sony"}}));
}

TEST(ScanOptions, TakeTheKeysTheTrimmedDeviceAndTheFilter) {
    OptionValues v;
    v.default_device = QStringLiteral("  Isän kamera ");
    v.include_raw = false;
    v.include_sidecars = false;
    v.excluded_folders = QStringLiteral("Cache; ;Temp,");
    v.structure_policy = QStringLiteral("year_month_day");
    const ScanOptions options =
        scan_options(v, QStringLiteral("/a"), QStringLiteral("/b"), DeviceAliases{});
    EXPECT_EQ(options.source, QStringLiteral("/a"));
    EXPECT_EQ(options.destination, QStringLiteral("/b"));
    EXPECT_EQ(options.default_device, QStringLiteral("Isän kamera"));
    EXPECT_EQ(options.structure_policy, QStringLiteral("year_month_day"));
    EXPECT_EQ(options.filter.media_types, (QSet<QString>{MEDIA_IMAGE, MEDIA_VIDEO}));
    // With raw and sidecars off, only images and videos remain. The folder text is split on
    // semicolons and commas, each piece trimmed and lowercased, and blank pieces dropped.
    EXPECT_EQ(options.filter.excluded_folders, (QSet<QString>{"cache", "temp"}));
}

}  // namespace
}  // namespace arkistomo
