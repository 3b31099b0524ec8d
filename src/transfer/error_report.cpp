/*
 * Builds the plain-text technical error report from the facts the caller gathers, with every error
 * line masked. It also gives the report's file name and the operating system and runtime texts
 * meant for those facts.
 */
#include "transfer/error_report.h"

#include <QSysInfo>
#include <algorithm>

#include "transfer/error_masking.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

QString error_report_text(const ErrorReportFacts& f) {
    QStringList types = f.media_types;
    // Sorts a copy, leaving the caller's list untouched. The same selection of media types then
    // gives the same line whatever order it arrived in.
    std::sort(types.begin(), types.end());  // by character code
    QStringList lines = {
        QStringLiteral("Arkistomo – tekninen virheraportti"),
        QStringLiteral("Ohjelmaversio: %1").arg(APP_VERSION),
        QStringLiteral("Aika: %1").arg(f.now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))),
        QStringLiteral("Windows / käyttöjärjestelmä: %1").arg(f.system),
        f.runtime,
        QStringLiteral("Videoiden lukija: ohjelmaan sisältyvä libavformat %1")
            .arg(f.video_reader_version),
        QStringLiteral("HEIC-kuvien lukija: ohjelmaan sisältyvä libheif %1").arg(f.heif_reader_version),
        QStringLiteral("Valitut mediatyypit: %1").arg(types.join(QStringLiteral(", "))),
        QStringLiteral("Ohitetut kansiot: %1").arg(f.excluded_folders),
        QString(),
        QStringLiteral("Tietosuojahuomautus: Raportti ei sisällä kuvia, videoita, täydellisiä "
                       "kansiopolkuja eikä lisenssi- tai maksutietoja."),
        QString(),
        QStringLiteral("Viimeisimmät tekniset virheet:"),
    };
    // An empty error list gets a placeholder line, so the last section always has content.
    if (f.last_errors.isEmpty()) lines << QStringLiteral("- Ei tallennettuja virheitä tässä istunnossa.");
    // Takes at most the first 30 errors. sanitize_error also cuts each one to 1000 characters.
    for (const QString& error : f.last_errors.mid(0, 30))
        lines << QStringLiteral("- ") + sanitize_error(error);
    // The join puts line feeds only between lines; this one adds the last.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The stamp has one-second resolution, so two reports saved in the same second get the same name.
QString error_report_file_name(const QDateTime& now) {
    return QStringLiteral("Arkistomo_virheraportti_%1.txt")
        .arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString operating_system_text() {
    return QStringLiteral("%1 (%2 %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString runtime_text() {
    return QStringLiteral("Ajoympäristö: Qt %1, %2").arg(QString::fromLatin1(qVersion()),
                                                          QSysInfo::buildAbi());
}

}  // namespace arkistomo
