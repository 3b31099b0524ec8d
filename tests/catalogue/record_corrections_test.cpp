/*
 * Checks the helpers that correct media records and move them between a preview's records and
 * skipped lists. make_record builds each record, either with a fixed EXIF date or with no date.
 * fake_target is passed as the target planner, so relative_target shows whether a record had a
 * date when its target was planned. Each test builds its own records and lists, so the tests share
 * no state.
 */
#include "catalogue/record_corrections.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// Dated records get 2021-03-04 10:20:30 with DATE_SOURCE_EXIF. Undated ones leave capture_date
// empty and get DATE_SOURCE_MISSING. An empty group_key leaves the record ungrouped for the
// pair-partner test.
RecordPtr make_record(const QString& source, bool dated, const QStringList& issues = {},
                      const QString& group_key = QString()) {
    auto record = std::make_shared<MediaRecord>();
    record->source = source;
    record->media_type = MEDIA_IMAGE;
    if (dated) {
        record->capture_date = LocalDateTime::from_parts(2021, 3, 4, 10, 20, 30);
        record->date_source = DATE_SOURCE_EXIF;
    } else {
        record->date_source = DATE_SOURCE_MISSING;
    }
    record->issues = issues;
    record->set_group_key(group_key);
    return record;
}

// Plans "dated:<source>" or "undated:<source>", so a test sees that the
// target was planned after the change.
QString fake_target(const MediaRecord& record) {
    return (record.capture_date ? QStringLiteral("dated:") : QStringLiteral("undated:")) +
           record.source;
}

// Maps records to their source paths, so one assertion can check both membership and order.
std::vector<QString> sources(const RecordList& records) {
    std::vector<QString> result;
    for (const RecordPtr& record : records) result.push_back(record->source);
    return result;
}

// A month-precision manual date, applied as the date part of the corrections below.
const ManualDate kJune2019{*LocalDateTime::from_parts(2019, 6, 1), PRECISION_MONTH};

TEST(RecordCorrections, AManualDateRemovesOnlyTheMissingDateIssue) {
    // ISSUE_MISSING_DATE is listed twice; both copies must go while the other two issues keep
    // their order.
    MediaRecord record = *make_record("/a.jpg", false,
                                      {ISSUE_MISSING_DATE, ISSUE_SUSPICIOUS_DATE,
                                       ISSUE_MISSING_DATE, ISSUE_UNKNOWN_DEVICE});
    set_manual_date(record, kJune2019);
    EXPECT_EQ(record.capture_date, kJune2019.date);
    EXPECT_EQ(record.date_source, DATE_SOURCE_MANUAL);
    EXPECT_EQ(record.date_precision, PRECISION_MONTH);
    EXPECT_EQ(record.issues, (QStringList{ISSUE_SUSPICIOUS_DATE, ISSUE_UNKNOWN_DEVICE}));
}

TEST(RecordCorrections, AManualDeviceRemovesOnlyTheUnknownDeviceIssue) {
    MediaRecord record = *make_record("/a.jpg", true, {ISSUE_UNKNOWN_DEVICE, ISSUE_SMALL_IMAGE});
    set_manual_device(record, QStringLiteral("Canon EOS R6"));
    EXPECT_EQ(record.device_name, QStringLiteral("Canon EOS R6"));
    EXPECT_EQ(record.device_source, DEVICE_SOURCE_MANUAL);
    EXPECT_EQ(record.issues, (QStringList{ISSUE_SMALL_IMAGE}));
    // The record was built dated from EXIF, so this shows that setting a device leaves the date
    // fields alone.
    EXPECT_EQ(record.date_source, DATE_SOURCE_EXIF);
}

TEST(RecordCorrections, ClearingTheDateAddsTheMissingDateIssueOnce) {
    // Runs once with no issues and once with the issue already present; either way exactly one
    // ISSUE_MISSING_DATE remains.
    for (const QStringList& issues : {QStringList{}, QStringList{ISSUE_MISSING_DATE}}) {
        MediaRecord record = *make_record("/a.jpg", true, issues);
        clear_capture_date(record);
        EXPECT_FALSE(record.capture_date);
        EXPECT_EQ(record.date_source, DATE_SOURCE_MISSING);
        EXPECT_EQ(record.date_precision, PRECISION_UNKNOWN);
        EXPECT_EQ(record.issues, (QStringList{ISSUE_MISSING_DATE}));
    }
}

TEST(RecordCorrections, UniqueBySourceKeepsTheFirstOfEachPath) {
    const RecordPtr a = make_record("/a.jpg", true), b = make_record("/b.jpg", true);
    const RecordPtr a_again = make_record("/a.jpg", false);
    // For input b, a, a_again, b, the first record seen for each path is kept, in order of first
    // appearance. a_again is a separate object with a repeated path, so it is dropped.
    const RecordList unique = unique_by_source({b, a, a_again, b});
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0], b);
    EXPECT_EQ(unique[1], a);
}

TEST(RecordCorrections, PairPartnersComeFromBothListsOnceEachAfterTheChosen) {
    const RecordPtr jpg = make_record("/IMG_1.JPG", false, {}, "g1");
    const RecordPtr raw = make_record("/IMG_1.CR3", false, {}, "g1");
    const RecordPtr xmp = make_record("/IMG_1.xmp", false, {}, "g1");
    const RecordPtr other = make_record("/IMG_2.JPG", false, {}, "g2");
    const RecordPtr no_key = make_record("/x.png", false);
    const RecordPtr no_key_too = make_record("/y.png", false);
    // raw sits in records and xmp in skipped, both sharing jpg's key "g1". other has key "g2", and
    // no_key_too has no key.
    RecordList records{raw, other, jpg, no_key_too};
    RecordList skipped{xmp};
    // Expected order: the chosen records as given, then jpg's partners from records before those
    // from skipped. no_key_too is not pulled in, so an empty key does not pair no_key with it.
    const RecordList chosen =
        with_pair_partners({jpg, no_key}, PreviewLists{records, skipped});
    EXPECT_EQ(sources(chosen), (std::vector<QString>{"/IMG_1.JPG", "/x.png", "/IMG_1.CR3",
                                                     "/IMG_1.xmp"}));
}

TEST(RecordCorrections, ANewlyDatedSkippedRecordMovesToTheEndOfTheRecords) {
    const RecordPtr dated = make_record("/a.jpg", true);
    const RecordPtr first = make_record("/b.jpg", false, {ISSUE_MISSING_DATE});
    const RecordPtr second = make_record("/c.jpg", false, {ISSUE_MISSING_DATE});
    const RecordPtr stays = make_record("/d.jpg", false, {ISSUE_MISSING_DATE});
    RecordList records{dated};
    // skipped lists second before first, yet they end up in records as /b.jpg then /c.jpg,
    // following the order of the corrected list. stays was not corrected, so it stays skipped.
    RecordList skipped{second, stays, first};
    // The correction carries only a date; std::nullopt leaves devices unchanged.
    apply_record_correction({first, second}, RecordCorrection{kJune2019, std::nullopt},
                            PreviewLists{records, skipped}, fake_target);
    EXPECT_EQ(sources(records), (std::vector<QString>{"/a.jpg", "/b.jpg", "/c.jpg"}));
    EXPECT_EQ(sources(skipped), (std::vector<QString>{"/d.jpg"}));
    EXPECT_EQ(first->relative_target, QStringLiteral("dated:/b.jpg"));
    EXPECT_TRUE(first->issues.isEmpty());
}

TEST(RecordCorrections, ADeviceAloneKeepsDatesAndLeavesASkippedRecordSkipped) {
    const RecordPtr dated = make_record("/a.jpg", true, {ISSUE_UNKNOWN_DEVICE});
    const RecordPtr undated = make_record("/b.jpg", false, {ISSUE_MISSING_DATE});
    const MediaRecord before = *dated;
    RecordList records{dated};
    RecordList skipped{undated};
    // A device-only correction replans both targets but keeps dated's date fields. undated has no
    // date, so it stays in skipped.
    apply_record_correction({dated, undated}, RecordCorrection{std::nullopt, QStringLiteral("Pixel")},
                            PreviewLists{records, skipped}, fake_target);
    EXPECT_EQ(dated->capture_date, before.capture_date);
    EXPECT_EQ(dated->date_source, before.date_source);
    EXPECT_EQ(dated->date_precision, before.date_precision);
    EXPECT_EQ(dated->device_name, QStringLiteral("Pixel"));
    EXPECT_EQ(dated->relative_target, QStringLiteral("dated:/a.jpg"));
    EXPECT_EQ(undated->relative_target, QStringLiteral("undated:/b.jpg"));
    EXPECT_EQ(sources(records), (std::vector<QString>{"/a.jpg"}));
    EXPECT_EQ(sources(skipped), (std::vector<QString>{"/b.jpg"}));
}

TEST(RecordCorrections, MarkingUncertainMovesSkippedRecordsAndUndatesDatedOnes) {
    const RecordPtr dated = make_record("/a.jpg", true);
    const RecordPtr other = make_record("/b.jpg", true);
    const RecordPtr skipped_one = make_record("/c.jpg", false, {ISSUE_MISSING_DATE});
    RecordList records{dated, other};
    RecordList skipped{skipped_one};
    // skipped_one moves to the end of records but keeps its missing-date issue. dated loses its
    // date but stays in records. other was not marked, so it keeps its date.
    mark_records_uncertain({skipped_one, dated}, PreviewLists{records, skipped}, fake_target);
    EXPECT_EQ(sources(records), (std::vector<QString>{"/a.jpg", "/b.jpg", "/c.jpg"}));
    EXPECT_TRUE(skipped.empty());
    EXPECT_FALSE(dated->capture_date);
    EXPECT_EQ(dated->relative_target, QStringLiteral("undated:/a.jpg"));
    EXPECT_EQ(skipped_one->issues, (QStringList{ISSUE_MISSING_DATE}));
    EXPECT_TRUE(other->capture_date);
}

}  // namespace
}  // namespace arkistomo
