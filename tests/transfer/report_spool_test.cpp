#include "transfer/report_spool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::EnvironmentScope;
using test::TempFolder;

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows that a spool must give back cell for cell: separators, quotes, line
// breaks, non-ASCII names, empty and missing cells, a long path.
std::vector<ReportRow> sample_rows() {
    return {
        {{QStringLiteral("toiminto"), QStringLiteral("Kopioitu")},
         {QStringLiteral("alkuperainen_polku"), QString::fromUtf8("/kuvat/Äiti, \"isä\"/IMG_0001.JPG")},
         {QStringLiteral("kohdepolku"), QStringLiteral("/kohde/2024/06/IMG_0001.JPG")},
         {QStringLiteral("ongelmat"), QStringLiteral("rivi 1\r\nrivi 2")},
         {QStringLiteral("lisatieto"), QString()}},
        {{QStringLiteral("toiminto"), QStringLiteral("Virhe")},
         {QStringLiteral("alkuperainen_polku"), QStringLiteral("/") + QString(5000, u'x')},
         {QStringLiteral("laite"), QString::fromUtf8("日本のカメラ \U0001F4F7")}},
        {},
        {{QStringLiteral("toiminto"), QStringLiteral("Ohitettu")},
         {QStringLiteral("paivamaara"), QStringLiteral("2024-06-01 00:00:00")}},
    };
}

// A row as the reports see it: missing and empty cells are alike.
std::vector<QString> cells(const ReportRow& row) {
    std::vector<QString> result;
    for (const QString& column : REPORT_COLUMNS) {
        const auto it = row.find(column);
        result.push_back(it == row.end() ? QString() : it->second);
    }
    return result;
}

std::vector<std::vector<QString>> spooled(const ReportSpool& spool) {
    std::vector<std::vector<QString>> rows;
    spool.for_each([&](const ReportRow& row) { rows.push_back(cells(row)); });
    return rows;
}

std::vector<std::vector<QString>> expected_cells(const std::vector<ReportRow>& rows) {
    std::vector<std::vector<QString>> result;
    for (const ReportRow& row : rows) result.push_back(cells(row));
    return result;
}

// All on the file, the first two in memory and the rest on the file, and
// all in memory: the same rows in the same order.
TEST(ReportSpool, GivesBackEveryRowInOrderAsOftenAsAsked) {
    for (const std::size_t keep_in_memory : {0, 2, 1000}) {
        SCOPED_TRACE(keep_in_memory);
        ReportSpool spool(keep_in_memory);
        EXPECT_TRUE(spool.empty());
        std::vector<ReportRow> rows = sample_rows();
        for (const ReportRow& row : rows) spool.push_back(row);
        EXPECT_EQ(spool.size(), rows.size());
        EXPECT_EQ(spooled(spool), expected_cells(rows));
        EXPECT_EQ(spooled(spool), expected_cells(rows)) << "the CSV and then the HTML report read it";
        // Rows added after a reading go after the others.
        const ReportRow last = {{QStringLiteral("toiminto"), QStringLiteral("Siirretty")}};
        spool.push_back(last);
        rows.push_back(last);
        EXPECT_EQ(spooled(spool), expected_cells(rows));
    }
}

// The rows name the user's files; a run killed before its reports must not
// leave them in the temporary folder (the file has no name while in use).
TEST(ReportSpool, LeavesNoFileInTheTemporaryFolderEvenWhileInUse) {
    TempFolder dir;
    const EnvironmentScope tmpdir("TMPDIR", dir.path().toLocal8Bit());
    ReportSpool spool(0);
    const std::vector<ReportRow> rows = sample_rows();
    for (const ReportRow& row : rows) spool.push_back(row);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(spooled(spool), expected_cells(rows)) << "kept on the open file";
}

// A full or read-only temporary folder must not stop a run nor lose a row.
TEST(ReportSpool, KeepsRowsInMemoryWhenNoTemporaryFileCanBeMade) {
    TempFolder dir;
    const EnvironmentScope tmpdir("TMPDIR", dir.file(QStringLiteral("ei/ole")).toLocal8Bit() + "/puuttuu");
    for (const std::size_t keep_in_memory : {0, 2}) {
        SCOPED_TRACE(keep_in_memory);
        ReportSpool spool(keep_in_memory);
        const std::vector<ReportRow> rows = sample_rows();
        for (const ReportRow& row : rows) spool.push_back(row);
        EXPECT_EQ(spool.size(), rows.size());
        EXPECT_EQ(spooled(spool), expected_cells(rows));
    }
}

TEST(ReportSpool, ReportsFromItAreTheReportsFromTheRows) {
    TempFolder dir;
    const std::vector<ReportRow> rows = sample_rows();
    ReportSpool spool(1);
    for (const ReportRow& row : rows) spool.push_back(row);
    const ReportSummary cards = {{QStringLiteral("Kopioitu"), QStringLiteral("1")}};
    const LocalDateTime created = *LocalDateTime::from_parts(2024, 6, 3, 9, 5, 7);
    write_csv_report(dir.file(QStringLiteral("vektori.csv")), rows);
    write_csv_report_from(dir.file(QStringLiteral("spool.csv")), spool.source());
    write_html_report(dir.file(QStringLiteral("vektori.html")), QStringLiteral("Raportti"), rows, cards,
                      created);
    write_html_report_from(dir.file(QStringLiteral("spool.html")), QStringLiteral("Raportti"),
                           spool.source(), cards, created);
    EXPECT_EQ(read_all(dir.file(QStringLiteral("spool.csv"))), read_all(dir.file(QStringLiteral("vektori.csv"))));
    EXPECT_EQ(read_all(dir.file(QStringLiteral("spool.html"))),
              read_all(dir.file(QStringLiteral("vektori.html"))));
    EXPECT_GT(read_all(dir.file(QStringLiteral("spool.csv"))).size(), 5000);
}

}  // namespace
}  // namespace arkistomo
