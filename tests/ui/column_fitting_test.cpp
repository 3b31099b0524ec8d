#include "ui/column_fitting.h"

#include <gtest/gtest.h>

#include <numeric>

namespace arkistomo {
namespace {

const std::vector<int> PREVIEW_WIDTHS = {300, 65, 135, 170, 160, 210, 230};  // 1270 in all
const std::vector<int> HEADING_FLOORS = {140, 50, 80, 120, 40, 90, 60};      // 580 in all

int sum(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

TEST(FittedColumnWidths, KeepsTheWidthsWithRoomElseSharesTheRoomDownToTheFloors) {
    const struct {
        const char* what;
        std::vector<int> widths, floors;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {"more room than the widths", PREVIEW_WIDTHS, HEADING_FLOORS, 1600, PREVIEW_WIDTHS},
        {"just the widths", PREVIEW_WIDTHS, HEADING_FLOORS, 1270, PREVIEW_WIDTHS},
        // 1039/1270 of each; the three pixels rounding leaves go to the
        // largest fractions (130.9, 171.8, 110.4).
        {"a 1340 px window", PREVIEW_WIDTHS, HEADING_FLOORS, 1039,
         {245, 53, 111, 139, 131, 172, 188}},
        // 1269/1270 of each: the smallest fraction (299.76) loses the pixel.
        {"one pixel short", PREVIEW_WIDTHS, HEADING_FLOORS, 1269,
         {299, 65, 135, 170, 160, 210, 230}},
        // Halves would put the second under its floor: it keeps its floor
        // and the first takes the rest.
        {"a floor holds", {100, 100}, {0, 80}, 120, {40, 80}},
        {"just the floors", PREVIEW_WIDTHS, HEADING_FLOORS, 580, HEADING_FLOORS},
        {"under the floors", PREVIEW_WIDTHS, HEADING_FLOORS, 300, HEADING_FLOORS},
        {"no room at all", PREVIEW_WIDTHS, HEADING_FLOORS, 0, HEADING_FLOORS},
        // A heading wider than its column asks no more than the column.
        {"floor above the width", {100, 50}, {20, 70}, 100, {50, 50}},
        {"floor above the width, no room", {100, 50}, {20, 70}, 60, {20, 50}},
        {"no floors given", {100, 50}, {}, 75, {50, 25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitted_column_widths(c.widths, c.floors, c.available), c.expected) << c.what;
}

// Between the floors and the widths the columns fill the room exactly, each
// within its floor and its width. (Rounding may move a pixel from one
// column to another as the room grows by one.)
TEST(FittedColumnWidths, FillTheRoomWithinFloorsAndWidths) {
    for (int available = sum(HEADING_FLOORS); available <= sum(PREVIEW_WIDTHS); ++available) {
        const std::vector<int> fitted =
            fitted_column_widths(PREVIEW_WIDTHS, HEADING_FLOORS, available);
        ASSERT_EQ(sum(fitted), available);
        for (std::size_t i = 0; i < fitted.size(); ++i) {
            ASSERT_GE(fitted[i], HEADING_FLOORS[i]) << available << " column " << i;
            ASSERT_LE(fitted[i], PREVIEW_WIDTHS[i]) << available << " column " << i;
        }
    }
}

}  // namespace
}  // namespace arkistomo
