/*
 * Checks test_sample, which picks the records a test run handles: the first twenty, a random
 * hundred or the user's selection, each without excluded records. Also checks test_folder_path,
 * which names the test folder after the start time.
 */
#include "tools/test_sample.h"

#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

// Each record's source is its index as text, so every record differs from the others.
RecordList numbered(int count) {
    RecordList records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<MediaRecord>();
        record->source = QString::number(i);
        records.push_back(record);
    }
    return records;
}

TEST(TestSample, TakesActiveRecordsOnly) {
    RecordList records = numbered(12);
    records[3]->excluded_from_run = true;
    std::mt19937_64 random(7);
    const RecordList first = test_sample(SampleChoice::First20, records, {}, random);
    ASSERT_EQ(first.size(), 11u);
    // With record 3 excluded, 11 of the 12 remain, so position 3 holds record 4.
    EXPECT_EQ(first[3], records[4]) << "preview order, the excluded one left out";

    const RecordList drawn = test_sample(SampleChoice::Random100, records, {}, random);
    // With fewer than a hundred active records, the random draw takes all eleven, in some order.
    EXPECT_EQ(std::set<RecordPtr>(drawn.begin(), drawn.end()),
              std::set<RecordPtr>(first.begin(), first.end()));

    EXPECT_EQ(test_sample(SampleChoice::Selected, records, {records[5], records[3], records[1]},
                          random),
              (RecordList{records[5], records[1]}));
    EXPECT_TRUE(test_sample(SampleChoice::Selected, records, {records[3]}, random).empty());
}

TEST(TestSample, DrawsAHundredDistinctRecordsInRandomOrder) {
    const RecordList records = numbered(500);
    std::mt19937_64 one(1), two(2);
    const RecordList a = test_sample(SampleChoice::Random100, records, {}, one);
    const RecordList b = test_sample(SampleChoice::Random100, records, {}, two);
    ASSERT_EQ(a.size(), 100u);
    EXPECT_EQ(std::set<RecordPtr>(a.begin(), a.end()).size(), 100u);
    // Two seeds drawing from 500 records give different lists, so the draw is not fixed.
    EXPECT_NE(a, b);
    EXPECT_EQ(test_sample(SampleChoice::First20, records, {}, one).size(), 20u);
}

TEST(TestSample, TheTestFolderIsNamedByTheStartTime) {
    const QDateTime started(QDate(2026, 6, 23), QTime(14, 5, 9));
    EXPECT_EQ(test_folder_path(QStringLiteral("/kohde"), started),
              QDir::toNativeSeparators(QStringLiteral("/kohde/Arkistomo_testi_20260623_140509")));
}

}  // namespace
}  // namespace arkistomo
