#pragma once
// The technical error report a user can save and pass on. It names no
// full folder path: every error line is masked.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace arkistomo {

struct ErrorReportFacts {
    QDateTime now;
    QString system;         ///< the operating system's name, release and version
    QString runtime;        ///< what the program runs on, with its version
    QString video_reader_version;  ///< libavformat's version, as it runs
    QString heif_reader_version;   ///< libheif's version, as it runs
    QStringList media_types;  ///< the media types whose check box is on
    QString excluded_folders;  ///< as typed
    QStringList last_errors;   ///< failure lines of the last recorded run
};

/// The report's text, a line feed after every line.
QString error_report_text(const ErrorReportFacts& facts);

/// "Arkistomo_virheraportti_{YYYYMMDD_HHMMSS}.txt"
QString error_report_file_name(const QDateTime& now);

/// This machine's operating system and runtime, for the report.
QString operating_system_text();
QString runtime_text();

}  // namespace arkistomo
