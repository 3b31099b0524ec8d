/*
 * Tests the report helpers from folder to bytes. reports_directory makes or reuses
 * "Arkistomo_raportit" under a destination. report_paths gives a CSV name and a matching HTML name
 * that carry a microsecond stamp. write_csv_report and write_html_report produce the exact text
 * checked here. The CSV is parsed back to prove that its quoting round-trips, and the HTML is
 * compared in full against one expected document. Each writer and the folder helper must pass
 * failures to the caller as exceptions.
 */
#include "transfer/run_reports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "support/csv_reader.h"
#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::parse_csv;
using test::TempFolder;

// Returns an empty array when the file cannot be opened, so a missing report fails the comparison
// instead of the test.
QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(ReportsDirectory, IsCreatedWithMissingParents) {
    TempFolder dir;
    // None of "not/yet/there" exists yet, so all three parents and the report folder under them
    // must be created in one call.
    QString folder = reports_directory(dir.file("not/yet/there"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The returned path is expected in native separators, so the expected path is converted the
    // same way.
    EXPECT_EQ(folder, QDir::toNativeSeparators(dir.file("not/yet/there/Arkistomo_raportit")));
    EXPECT_EQ(reports_directory(dir.file("not/yet/there")), folder);  // existing folder is fine
}

TEST(ReportPaths, StampsWithMicrosecondsAndNeverRepeat) {
    TempFolder dir;
    // Two calls in a row with the same prefix: only the microsecond part of the stamp can keep
    // them apart.
    ReportPaths first = report_paths(dir.path(), "jarjestely");
    ReportPaths second = report_paths(dir.path(), "jarjestely");
    // Prefix, then 8 digits, 6 digits and 6 digits joined by underscores, then ".csv".
    static const QRegularExpression name(QStringLiteral("^jarjestely_\\d{8}_\\d{6}_\\d{6}\\.csv$"));
    EXPECT_TRUE(name.match(QFileInfo(first.csv).fileName()).hasMatch()) << first.csv.toStdString();
    EXPECT_EQ(QFileInfo(first.csv).absolutePath(),
              QFileInfo(dir.file("Arkistomo_raportit")).absoluteFilePath());
    // chopped(4) drops ".csv", so both reports share one stem and differ only in extension.
    EXPECT_EQ(first.html, first.csv.chopped(4) + ".html");
    EXPECT_NE(first.csv, second.csv);
}

TEST(WriteCsvReport, StartsWithBomAndEndsEveryLineWithCrlf) {
    TempFolder dir;
    // Even with no rows the file holds the UTF-8 byte order mark and the 12-column header, ended
    // by CRLF.
    write_csv_report(dir.file("r.csv"), {});
    EXPECT_EQ(read_all(dir.file("r.csv")),
              "\xEF\xBB\xBFtoiminto,alkuperainen_polku,kohdepolku,tiedostotyyppi,paivamaara,"
              "paivamaaran_lahde,laite,laitteen_lahde,ongelmat,kohdetiedoston_nimi,"
              "kopioinnin_varmennus,lisatieto\r\n");
}

TEST(WriteCsvReport, QuotesOnlyWhereNeededAndRoundTrips) {
    TempFolder dir;
    // Fields with a comma, quotes, a lone LF and a CRLF must be quoted. The second row lacks most
    // columns and has a key that is in no column.
    const std::vector<ReportRow> rows = {
        {{"toiminto", "Kopioitu"},
         {"alkuperainen_polku", "/a/b,c.jpg"},
         {"laite", "Sanoi \"moi\""},
         {"lisatieto", "rivi 1\nrivi 2"},
         {"ongelmat", "a\r\nb"},
         {"paivamaara", "2024-06-01 00:00:00"}},
        {{"toiminto", QString::fromUtf8("Kumottu")},
         {"laite", QString::fromUtf8("Äiti ja Öljy")},
         {"ylimaarainen", "ignored"}},  // no target columns; an unknown key
    };
    write_csv_report(dir.file("r.csv"), rows);
    QByteArray bytes = read_all(dir.file("r.csv"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) skips the three byte order mark bytes before decoding.
    QString text = QString::fromUtf8(bytes.mid(3));
    // A field with no comma, quote or line break stays bare.
    EXPECT_TRUE(text.contains(",2024-06-01 00:00:00,")) << "plain fields are not quoted";
    EXPECT_TRUE(text.contains("\"/a/b,c.jpg\""));
    // Inner quotes are doubled and the whole field is quoted.
    EXPECT_TRUE(text.contains("\"Sanoi \"\"moi\"\"\""));

    std::vector<QStringList> records = parse_csv(text);
    // Header plus two rows: the quoted line breaks must not split records.
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(records[r + 1].size(), 12);
        for (int col = 0; col < 12; ++col) {
            // REPORT_COLUMNS fixes the order of the 12 fields. A column the row lacks expects an
            // empty field, and the unknown key shows up nowhere.
            auto it = rows[r].find(REPORT_COLUMNS[col]);
            QString expected = it == rows[r].end() ? QString() : it->second;
            EXPECT_EQ(records[r + 1][col], expected)
                << r << " " << REPORT_COLUMNS[col].toStdString();
        }
    }
}

TEST(WriteHtmlReport, WritesTheWholeDocument) {
    TempFolder dir;
    const std::vector<ReportRow> rows = {
        {{"toiminto", "Virhe"},
         {"alkuperainen_polku", "/kuvat/a<b>&c.jpg"},
         {"kohdepolku", ""},
         {"tiedostotyyppi", "Kuva"},
         {"paivamaara", "2024-06-23 14:28:55"},
         {"laite", "Pixel \"7\""},
         {"ongelmat", "ei näy"},
         {"lisatieto", "Levy täynnä"}},
        {{"toiminto", "Ohitettu"},
         {"alkuperainen_polku", "/kuvat/Tom's.mov"},
         {"kohdepolku", "/kohde/2024/06/Tom's.mov"},
         {"tiedostotyyppi", "Video"},
         {"lisatieto", "Ohitettu: samanniminen ja saman kokoinen"}},
    };
    // Summary values are escaped too: "1 <x>" must come out as "1 &lt;x&gt;".
    const ReportSummary summary = {{"Kopioitu", "0"}, {"Virheet", "1"}, {"Ohitettu", "1 <x>"}};
    // A fixed creation time makes the footer predictable, written as zero-padded day.month.year
    // and hour:minute:second.
    write_html_report(dir.file("r.html"), "Raportti & <testi>", rows, summary,
                      *LocalDateTime::from_parts(2024, 6, 3, 9, 5, 7));
    // Escapes &, <, > and " by entity and ' as &#x27;. A "Virhe" row gets class error and an
    // "Ohitettu" row gets class skip. The table has seven columns, so the "ongelmat" text never
    // appears.
    const char* expected =
        "<!doctype html>\n"
        "<html lang=\"fi\"><head><meta charset=\"utf-8\"><title>Raportti &amp; "
        "&lt;testi&gt;</title>\n"
        "<style>\n"
        "body{font-family:\"Segoe "
        "UI\",Arial,sans-serif;background:#edf3f7;color:#19313b;margin:0;padding:28px}\n"
        "h1{margin:0 0 5px;color:#155b6b}.muted{color:#526773;margin:0 0 22px}"
        ".cards{display:flex;gap:12px;flex-wrap:wrap;margin:0 0 24px}"
        ".card{background:#fff;border-left:5px solid #1e7a8a;padding:12px "
        "16px;min-width:150px;border-radius:4px;box-shadow:0 1px 2px #cfd9dc}"
        ".value{font-size:20px;font-weight:700;color:#155b6b}"
        ".label{font-size:12px;color:#526773;margin-top:3px}"
        "table{width:100%;border-collapse:collapse;background:#fff;box-shadow:0 1px 3px #cfd9dc}"
        "th{text-align:left;background:#dcecf1;color:#155b6b;padding:9px;border-bottom:1px solid "
        "#bfd3da;position:sticky;top:0}"
        "td{padding:8px;border-bottom:1px solid #e5ecef;vertical-align:top;word-break:break-word}"
        "tr.error{background:#fde7e7}tr.skip{background:#fff8df}"
        "footer{color:#526773;font-size:12px;margin-top:20px}\n"
        "</style></head><body>"
        "<h1>Raportti &amp; &lt;testi&gt;</h1>"
        "<p class=\"muted\">Raportti on paikallinen. Se ei lähetä kuvia, videoita tai polkuja "
        "verkkoon.</p>"
        "<section class=\"cards\">"
        "<div class=\"card\"><div class=\"value\">0</div><div class=\"label\">Kopioitu</div></div>"
        "<div class=\"card\"><div class=\"value\">1</div><div class=\"label\">Virheet</div></div>"
        "<div class=\"card\"><div class=\"value\">1 &lt;x&gt;</div><div "
        "class=\"label\">Ohitettu</div></div>"
        "</section>"
        "<table><thead><tr><th>Toiminto</th><th>Alkuperäinen polku</th><th>Kohdepolku</th>"
        "<th>Tyyppi</th><th>Päivämäärä</th><th>Laite</th><th>Lisätieto</th></tr></thead><tbody>"
        "<tr "
        "class=\"error\"><td>Virhe</td><td>/kuvat/a&lt;b&gt;&amp;c.jpg</td><td></td><td>Kuva</td>"
        "<td>2024-06-23 14:28:55</td><td>Pixel &quot;7&quot;</td><td>Levy täynnä</td></tr>"
        "<tr class=\"skip\"><td>Ohitettu</td><td>/kuvat/Tom&#x27;s.mov</td>"
        "<td>/kohde/2024/06/Tom&#x27;s.mov</td><td>Video</td><td></td><td></td>"
        "<td>Ohitettu: samanniminen ja saman kokoinen</td></tr>"
        "</tbody></table>"
        "<footer>Luotu 03.06.2024 09:05:07</footer></body></html>";
    // Compared as std::string, so a mismatch prints both whole documents.
    EXPECT_EQ(QString::fromUtf8(read_all(dir.file("r.html"))).toStdString(), std::string(expected));
}

TEST(WriteHtmlReport, OtherActionsGetAnEmptyClassAndNoRowsAnEmptyBody) {
    TempFolder dir;
    // No time is passed here, so only fragments are checked and the footer is left alone.
    write_html_report(dir.file("a.html"), "T", {{{"toiminto", "Kopioitu"}}}, {});
    QString html = QString::fromUtf8(read_all(dir.file("a.html")));
    EXPECT_TRUE(html.contains("<section class=\"cards\"></section>"));
    // An action other than "Virhe" or "Ohitettu" still gets a class attribute, with an empty
    // value.
    EXPECT_TRUE(html.contains("<tbody><tr class=\"\"><td>Kopioitu</td><td></td>"));
    write_html_report(dir.file("b.html"), "T", {}, {});
    // No rows leaves the table body empty but present.
    EXPECT_TRUE(QString::fromUtf8(read_all(dir.file("b.html"))).contains("<tbody></tbody>"));
}

TEST(WriteReports, FailuresReachTheCaller) {
    TempFolder dir;
    // The writer does not create the missing parent folders; it throws.
    EXPECT_ANY_THROW(write_csv_report(dir.path() + "/no/such/r.csv", {}));  // folder missing
    // The target path is an existing folder, which cannot be opened as a file.
    EXPECT_ANY_THROW(write_html_report(dir.path(), "T", {}, {}));           // a folder
    test::write_file(dir.file("plain"), "x");
    // A file sits where the destination should be, so the report folder cannot be made under it.
    EXPECT_ANY_THROW(reports_directory(dir.file("plain")));  // destination is a file
}

}  // namespace
}  // namespace arkistomo
