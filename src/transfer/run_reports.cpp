/*
 * Writes the CSV and HTML reports of a run and picks their file names. Both writers take a
 * RowSource that pushes rows one at a time into a ReportFile. ReportFile streams to disk and
 * throws std::runtime_error on any open, write, flush or close failure. The vector overloads only
 * wrap their vector as such a source. report_paths creates the report folder and builds names from
 * a process-wide atomic microsecond stamp. Every title, summary text and cell is escaped through
 * append_html_escaped before it goes into the HTML.
 */
#include "transfer/run_reports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "platform/filesystem_path.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

// The inline stylesheet: write_html_report_from joins these two parts with a newline inside one
// style element, so the report needs no other file.
const QString STYLE_BODY = QStringLiteral(
    "body{font-family:\"Segoe UI\",Arial,sans-serif;background:#edf3f7;color:#19313b;margin:0;"
    "padding:28px}");
const QString STYLE_REST = QStringLiteral(
    "h1{margin:0 0 5px;color:#155b6b}"
    ".muted{color:#526773;margin:0 0 22px}"
    ".cards{display:flex;gap:12px;flex-wrap:wrap;margin:0 0 24px}"
    ".card{background:#fff;border-left:5px solid #1e7a8a;padding:12px 16px;min-width:150px;"
    "border-radius:4px;box-shadow:0 1px 2px #cfd9dc}"
    ".value{font-size:20px;font-weight:700;color:#155b6b}"
    ".label{font-size:12px;color:#526773;margin-top:3px}"
    "table{width:100%;border-collapse:collapse;background:#fff;box-shadow:0 1px 3px #cfd9dc}"
    "th{text-align:left;background:#dcecf1;color:#155b6b;padding:9px;"
    "border-bottom:1px solid #bfd3da;position:sticky;top:0}"
    "td{padding:8px;border-bottom:1px solid #e5ecef;vertical-align:top;word-break:break-word}"
    "tr.error{background:#fde7e7}"
    "tr.skip{background:#fff8df}"
    "footer{color:#526773;font-size:12px;margin-top:20px}");

// Written into the HTML without escaping, so this text must stay free of &, <, >, quotes and
// apostrophes.
const QString LOCAL_ONLY_NOTE =
    QStringLiteral("Raportti on paikallinen. Se ei lähetä kuvia, videoita tai polkuja verkkoon.");

/// The columns the HTML report shows, with their headings.
const std::array<std::pair<QString, QString>, 7> HTML_COLUMNS = {{
    {QStringLiteral("toiminto"), QStringLiteral("Toiminto")},
    {QStringLiteral("alkuperainen_polku"), QStringLiteral("Alkuperäinen polku")},
    {QStringLiteral("kohdepolku"), QStringLiteral("Kohdepolku")},
    {QStringLiteral("tiedostotyyppi"), QStringLiteral("Tyyppi")},
    {QStringLiteral("paivamaara"), QStringLiteral("Päivämäärä")},
    {QStringLiteral("laite"), QStringLiteral("Laite")},
    {QStringLiteral("lisatieto"), QStringLiteral("Lisätieto")},
}};

// A key the row lacks yields an empty string, so every column still gets a cell.
QString cell(const ReportRow& row, const QString& key) {
    auto it = row.find(key);
    return it == row.end() ? QString() : it->second;
}

/// A report written piece by piece: a report of 20 000 rows never stands
/// whole in memory. Throws naming the file when any write fails.
class ReportFile {
public:
    // Truncate replaces any existing report at the path. An open failure throws at once, so no
    // object exists for a file that could not be opened.
    explicit ReportFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();
    }
    void write(const QByteArray& bytes) {
        // A short write counts as a failure (for example a full disk) and throws with QFile's
        // error text.
        if (file_.write(bytes) != bytes.size()) fail();
    }
    void write(const QString& text) { write(text.toUtf8()); }
    // Errors from flushing or closing surface only here. If a row source throws before finish, the
    // file is left holding whatever was already written.
    void finish() {
        if (!file_.flush()) fail();
        file_.close();
        // Closing can still fail while writing buffered data, so the error state is checked after
        // close.
        if (file_.error() != QFileDevice::NoError) fail();
    }

private:
    [[noreturn]] void fail() {
        throw std::runtime_error(QStringLiteral("%1: %2")
                                     .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString())
                                     .toStdString());
    }
    QFile file_;
};

/// A time stamp later than every one handed out before in this process.
std::int64_t unique_stamp_us() {
    // Shared by every thread. When another thread moves "last" first, compare_exchange_weak
    // reloads "previous" and the loop recomputes. Example: the clock reads 1000 for two calls in a
    // row, so the first call gets 1000 and the second gets max(1000, 1001) = 1001. A clock that
    // steps backwards still gets previous + 1.
    static std::atomic<std::int64_t> last{0};
    std::int64_t now = LocalDateTime::now().epoch_us();
    std::int64_t previous = last.load();
    std::int64_t chosen;
    do {
        chosen = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, chosen));
    return chosen;
}

// Example: a"b becomes "a""b" and "x,y" is wrapped in quotes, while abc is appended unchanged.
void append_csv_field(QString& line, const QString& value) {
    const bool needs_quotes = std::any_of(value.begin(), value.end(), [](QChar c) {
        return c == u',' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (!needs_quotes) {
        line += value;
        return;
    }
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    line += u'"';
    line += quoted;
    line += u'"';
}

// The fields are joined with commas and the line ends in CRLF. The twelve fields match
// REPORT_COLUMNS one for one.
QString csv_line(const std::array<QString, 12>& fields) {
    QString line;
    line.reserve(256);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += u',';
        append_csv_field(line, fields[i]);
    }
    line += QStringLiteral("\r\n");
    return line;
}

// Matches the exact action text: "Virhe" gets the red tr.error style and "Ohitettu" the yellow
// tr.skip style. Any other action gets an empty class and the default look.
QString row_class(const ReportRow& row) {
    QString action = cell(row, QStringLiteral("toiminto"));
    if (action == QStringLiteral("Virhe")) return QStringLiteral("error");
    if (action == QStringLiteral("Ohitettu")) return QStringLiteral("skip");
    return QString();
}

// One card per summary pair, in the given order; both the label and the value are escaped.
QString html_cards(const ReportSummary& summary) {
    QString html = QStringLiteral("<section class=\"cards\">");
    for (const auto& [label, value] : summary) {
        html += QStringLiteral("<div class=\"card\"><div class=\"value\">") + html_escape(value) +
                QStringLiteral("</div><div class=\"label\">") + html_escape(label) +
                QStringLiteral("</div></div>");
    }
    return html + QStringLiteral("</section>");
}

// Opens the tbody that html_row fills; write_html_report_from closes it in its footer.
QString html_table_head() {
    QString html = QStringLiteral("<table><thead><tr>");
    for (const auto& column : HTML_COLUMNS)
        html += QStringLiteral("<th>") + html_escape(column.second) + QStringLiteral("</th>");
    return html + QStringLiteral("</tr></thead><tbody>");
}

// Only the seven HTML_COLUMNS appear here; the other CSV columns, such as paivamaaran_lahde, stay
// out of the HTML.
QString html_row(const ReportRow& row) {
    QString html;
    html.reserve(512);
    html += QStringLiteral("<tr class=\"");
    html += row_class(row);
    html += QStringLiteral("\">");
    for (const auto& column : HTML_COLUMNS) {
        html += QStringLiteral("<td>");
        append_html_escaped(html, cell(row, column.first));
        html += QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
    return html;
}

// Day.month.year and the time, each part zero-padded, so day 5 prints as "05" and the year as four
// digits.
QString footer_stamp(const LocalDateTime& t) {
    return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", t.day(), t.month(), t.year(),
                             t.hour(), t.minute(), t.second());
}

}  // namespace

// create_directories does nothing for a folder that already exists and throws
// std::filesystem::filesystem_error when it cannot create one.
QString reports_directory(const QString& destination) {
    QString folder = join_native(destination, REPORTS_FOLDER);
    std::filesystem::create_directories(to_fs_path(folder));
    return folder;
}

// The CSV and the HTML share one base name, prefix + "_" + stamp, so the two files of a report
// pair up. Because of unique_stamp_us, a second call in the same microsecond still gets a new
// base.
ReportPaths report_paths(const QString& destination, const QString& prefix) {
    QString folder = reports_directory(destination);
    QString stamp =
        QString::fromStdString(LocalDateTime::from_epoch_us(unique_stamp_us()).file_stamp_us());
    QString base = join_native(folder, prefix + u'_' + stamp);
    return {base + QStringLiteral(".csv"), base + QStringLiteral(".html")};
}

// The vector is visited in order, so the output is the same as writing from a streamed source.
void write_csv_report(const QString& path, const std::vector<ReportRow>& rows) {
    write_csv_report_from(path, [&](const RowVisitor& visit) {
        for (const ReportRow& row : rows) visit(row);
    });
}

void write_csv_report_from(const QString& path, const RowSource& rows) {
    ReportFile file(path);
    file.write(QByteArray("\xEF\xBB\xBF"));
    file.write(csv_line(REPORT_COLUMNS));
    // Each row is laid out in REPORT_COLUMNS order before it is quoted and written.
    rows([&](const ReportRow& row) {
        std::array<QString, 12> fields;
        for (std::size_t i = 0; i < REPORT_COLUMNS.size(); ++i)
            fields[i] = cell(row, REPORT_COLUMNS[i]);
        file.write(csv_line(fields));
    });
    // Runs only after every row has been written. An exception from the row source passes straight
    // through and skips this step.
    file.finish();
}

void write_html_report(const QString& path, const QString& title,
                       const std::vector<ReportRow>& rows, const ReportSummary& summary,
                       const LocalDateTime& created) {
    write_html_report_from(
        path, title,
        [&](const RowVisitor& visit) {
            for (const ReportRow& row : rows) visit(row);
        },
        summary, created);
}

void write_html_report_from(const QString& path, const QString& title, const RowSource& rows,
                       const ReportSummary& summary, const LocalDateTime& created) {
    // The head, summary cards and table head go out as one write before any row. The rows are then
    // streamed and the footer closes the document.
    ReportFile file(path);
    file.write(QStringLiteral("<!doctype html>\n<html lang=\"fi\"><head><meta charset=\"utf-8\">") +
               QStringLiteral("<title>") + html_escape(title) + QStringLiteral("</title>\n") +
               QStringLiteral("<style>\n") + STYLE_BODY + u'\n' + STYLE_REST +
               QStringLiteral("\n</style></head><body>") + QStringLiteral("<h1>") + html_escape(title) +
               QStringLiteral("</h1>") + QStringLiteral("<p class=\"muted\">") + LOCAL_ONLY_NOTE +
               QStringLiteral("</p>") + html_cards(summary) + html_table_head());
    rows([&](const ReportRow& row) { file.write(html_row(row)); });
    file.write(QStringLiteral("</tbody></table><footer>Luotu ") + html_escape(footer_stamp(created)) +
               QStringLiteral("</footer></body></html>"));
    file.finish();
}

// The reserve is only a starting size; the escaped text grows past it when entities are added.
QString html_escape(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    append_html_escaped(escaped, value);
    return escaped;
}

// Fast path: when none of the five characters appears, the whole value is appended in one step.
// Otherwise it is rebuilt character by character. Example: Tom's <a> becomes Tom&#x27;s &lt;a&gt;.
void append_html_escaped(QString& escaped, const QString& value) {
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
    });
    if (plain) {
        escaped += value;
        return;
    }
    for (QChar c : value) {
        switch (c.unicode()) {
            case u'&':
                escaped += QStringLiteral("&amp;");
                break;
            case u'<':
                escaped += QStringLiteral("&lt;");
                break;
            case u'>':
                escaped += QStringLiteral("&gt;");
                break;
            case u'"':
                escaped += QStringLiteral("&quot;");
                break;
            case u'\'':
                escaped += QStringLiteral("&#x27;");
                break;
            default:
                escaped += c;
        }
    }
}

}  // namespace arkistomo
