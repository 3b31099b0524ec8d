/*
 * Tests record_history and load_history, which add one summary per run to a history file in the
 * run destination and read the summaries back newest first, keeping at most one hundred. It also
 * tests history_has_entries on broken and missing files, and sort_result_message, which turns a
 * SortResult into a text and a warning flag.
 */
#include "support/fixtures.h"
#include "transfer/run_history.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

TEST(RunHistory, KeepsTheNewestHundredRuns) {
    test::TempFolder tmp;
    SortResult result;
    result.run_destination = tmp.path();
    // Each run's copied count equals its number, so after 101 runs the newest (101) comes first,
    // the oldest kept is 2, and run 1 is gone.
    for (int i = 1; i <= 101; ++i) {
        result.copied = i;
        record_history(result, "copy", nlohmann::ordered_json::object());
    }
    const auto entries = load_history(tmp.path());
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.front()["copied"], 101);
    EXPECT_EQ(entries.back()["copied"], 2);
    std::vector<std::string> keys;
    // Keys are checked in order, because the history object keeps its insertion order.
    for (const auto& item : entries.front().items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "timestamp", "source", "destination", "mode", "test_run",
                                              "cancelled", "copied", "moved", "verified", "skipped", "errors",
                                              "csv_report", "html_report", "move_manifest", "settings"}));
}

TEST(RunHistory, BrokenFilesGiveAnEmptyHistory) {
    test::TempFolder tmp;
    // None of these contents is a readable top-level array holding an object, so each yields an
    // empty history.
    for (const char* content : {"{\"a\": 1}", "[1, 2", "\xff\xfe", "[1, \"x\"]"}) {
        test::write_file(history_path(tmp.path()), content);
        EXPECT_TRUE(load_history(tmp.path()).empty()) << content;
        EXPECT_FALSE(history_has_entries(tmp.path())) << content;
    }
    // Leading whitespace and non-object items are tolerated as long as at least one object is
    // present.
    for (const char* content : {"[{\"mode\": \"move\"}]", "[1, {}]", " [\n{}, {}]"}) {
        test::write_file(history_path(tmp.path()), content);
        EXPECT_EQ(load_history(tmp.path()).empty(), false) << content;
        EXPECT_TRUE(history_has_entries(tmp.path())) << content;
    }
    // A folder that does not exist has no entries.
    EXPECT_FALSE(history_has_entries(tmp.file("ei/ole")));
}

TEST(SortResultMessage, CancelledTestRunWithFailuresIsAWarningInTheRightOrder) {
    SortResult r;
    r.copied = 3;
    r.verified = 3;
    r.cancelled = true;
    r.test_run = true;
    r.test_destination = "/k/Arkistomo_testi_1";
    r.report_path = "/k/r.csv";
    r.html_report_path = "/k/r.html";
    for (int i = 1; i <= 12; ++i) r.failures << QString("f%1.jpg: virhe").arg(i);
    // With both cancellation and failures set, the message is a warning.
    const SortResultMessage m = sort_result_message(r);
    EXPECT_TRUE(m.warning);
    // The expected order is the counts, the cancellation note, the test folder and originals note,
    // the report paths, a blank line, and then the errors.
    QStringList expected = {"Kopioitu: 3", "Siirretty: 0", "Varmennettu: 3", QString::fromUtf8("Virheitä: 12"),
                            QString::fromUtf8("Työ keskeytettiin käyttäjän pyynnöstä."),
                            "Testikansio: /k/Arkistomo_testi_1",
                            QString::fromUtf8("Alkuperäisiä tiedostoja ei poistettu. Tarkista testikansio ennen varsinaista ajoa."),
                            "CSV-raportti: /k/r.csv", "HTML-raportti: /k/r.html", "", QString::fromUtf8("Ensimmäiset virheet:")};
    // The count line says 12, but only the first eight failures are listed.
    for (int i = 1; i <= 8; ++i) expected << QString("f%1.jpg: virhe").arg(i);
    EXPECT_EQ(m.text, expected.join('\n'));
}

}  // namespace
}  // namespace arkistomo
