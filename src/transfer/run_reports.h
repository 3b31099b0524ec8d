#pragma once
// The report folder inside the destination and the CSV and HTML reports
// that every sort run, test run, undo and check leaves behind.
//
// Reports are written directly, not through a temporary file. Failures
// (folder cannot be made, disk full, no permission) throw std::exception
// subclasses and make the whole operation fail at its caller.

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "common/local_datetime.h"

namespace arkistomo {

/// The twelve CSV columns, in file order.
inline const std::array<QString, 12> REPORT_COLUMNS = {QStringLiteral("toiminto"),
                                                       QStringLiteral("alkuperainen_polku"),
                                                       QStringLiteral("kohdepolku"),
                                                       QStringLiteral("tiedostotyyppi"),
                                                       QStringLiteral("paivamaara"),
                                                       QStringLiteral("paivamaaran_lahde"),
                                                       QStringLiteral("laite"),
                                                       QStringLiteral("laitteen_lahde"),
                                                       QStringLiteral("ongelmat"),
                                                       QStringLiteral("kohdetiedoston_nimi"),
                                                       QStringLiteral("kopioinnin_varmennus"),
                                                       QStringLiteral("lisatieto")};

/// Column key → text. A missing key is an empty cell; other keys are ignored.
using ReportRow = std::map<QString, QString>;
/// (label, value) pairs shown as cards at the top of the HTML report.
using ReportSummary = std::vector<std::pair<QString, QString>>;

/// Hands every row of a report, in order, to the visitor it is given:
/// rows kept elsewhere than in one vector (a run's spool file) are read
/// while the report is written.
using RowVisitor = std::function<void(const ReportRow&)>;
using RowSource = std::function<void(const RowVisitor&)>;

struct ReportPaths {
    QString csv;
    QString html;  ///< the same path with the extension ".html"
};

/// destination / "Arkistomo_raportit", created with any missing parents.
QString reports_directory(const QString& destination);

/// Paths for a new report "{prefix}_{YYYYMMDD_HHMMSS_ffffff}.csv/.html" in
/// the report folder. Stamps never repeat within one process, so two
/// reports taken in the same microsecond still get different names.
ReportPaths report_paths(const QString& destination, const QString& prefix);

/// UTF-8 with a byte-order mark, CRLF after every line, fields quoted only
/// when they hold a comma, a double quote, CR or LF. Replaces the file.
void write_csv_report(const QString& path, const std::vector<ReportRow>& rows);
void write_csv_report_from(const QString& path, const RowSource& rows);

/// The self-contained HTML report; `created` is the time in its footer.
/// Replaces the file.
void write_html_report(const QString& path, const QString& title,
                       const std::vector<ReportRow>& rows, const ReportSummary& summary,
                       const LocalDateTime& created = LocalDateTime::now());
void write_html_report_from(const QString& path, const QString& title, const RowSource& rows,
                       const ReportSummary& summary, const LocalDateTime& created = LocalDateTime::now());

/// "&", "<", ">", '"' and "'" as entities, for every value put into HTML.
QString html_escape(const QString& value);
/// Appends the value escaped as html_escape does.
void append_html_escaped(QString& html, const QString& value);

}  // namespace arkistomo
