/*
 * Checks target_tree, which totals the active planned records per target folder. Each file counts
 * toward its own folder and every folder above it, excluded records count nowhere, and rows come
 * shallowest first, then by folded name.
 */
#include "tools/target_tree.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

// Builds a record holding only the target folder, byte size and exclusion flag that these cases
// vary.
RecordPtr planned(const QString& folder, std::int64_t size, bool excluded = false) {
    auto record = std::make_shared<MediaRecord>();
    record->relative_target = folder;
    record->size_bytes = size;
    record->excluded_from_run = excluded;
    return record;
}

// Flattens each row to "path files bytes", so one list comparison checks key, count and total
// together.
QStringList rows(const std::vector<TargetFolderTotals>& folders) {
    QStringList lines;
    for (const auto& f : folders)
        lines << QStringLiteral("%1 %2 %3").arg(f.key.join(QLatin1Char('/'))).arg(f.files).arg(f.bytes);
    return lines;
}

TEST(TargetTree, CountsEachFileInItsFolderAndEveryFolderAbove) {
    const RecordList records = {planned("2026/06", 10), planned("Päivämäärä epävarma", 7),
                                planned("2026/07", 5), planned("2026/06", 20),
                                planned("2025/01", 1, /*excluded=*/true)};
    // 2026 holds 10+20+5=35 bytes in three files, and the excluded 2025/01 file yields no 2025 row
    // at all.
    EXPECT_EQ(rows(target_tree(records)),
              (QStringList{"2026 3 35", "Päivämäärä epävarma 1 7", "2026/06 2 30",
                           "2026/07 1 5"}));
    EXPECT_TRUE(target_tree({planned("2026/06", 1, true)}).empty());
}

TEST(TargetTree, SortsByDepthThenFoldedNamesKeepingEqualFoldsInFirstSeenOrder) {
    const RecordList records = {planned("2026/06/SONY", 1), planned("2026/06/ä", 1),
                                planned("2026/06/Sony", 1), planned("2026/06/b", 1),
                                planned("2026\\06\\A", 1)};
    // The backslash path is split like the slashed ones and lands under 2026/06 as A. SONY and
    // Sony fold alike and keep their input order.
    EXPECT_EQ(rows(target_tree(records)),
              (QStringList{"2026 5 5", "2026/06 5 5", "2026/06/A 1 1", "2026/06/b 1 1",
                           "2026/06/SONY 1 1", "2026/06/Sony 1 1", "2026/06/ä 1 1"}));
}

}  // namespace
}  // namespace arkistomo
