/*
 * Tests error_report_text, which turns ErrorReportFacts into a fixed thirteen-line header followed
 * by one "- " line per masked error, and error_report_file_name, which builds the file name from
 * the report time. The test fills every fact and checks the header line by line. It then clears
 * the error and media-type lists to check what the report shows when they are empty.
 */
#include "transfer/error_report.h"

#include <QDir>
#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

TEST(ErrorReport, HasItsLinesInOrderAndMasksTheFirstThirtyErrors) {
    ErrorReportFacts facts;
    // A fixed time makes both the "Aika" line and the file name predictable.
    facts.now = QDateTime(QDate(2026, 6, 23), QTime(14, 5, 9));
    facts.system = QStringLiteral("Debian 12 (linux 6.1)");
    facts.runtime = QStringLiteral("Ajoympäristö: Qt 6.4");
    // The types are given unsorted; the header line expects them sorted alphabetically.
    facts.media_types = {QStringLiteral("Video"), QStringLiteral("Kuva"), QStringLiteral("RAW"),
                         QStringLiteral("Oheistiedosto")};
    facts.excluded_folders = QStringLiteral("cache; ");
    facts.video_reader_version = QStringLiteral("59.27.100");
    facts.heif_reader_version = QStringLiteral("1.15.1");
    // The real home folder is used so that the masking applied to the error lines can be checked
    // against it at the end.
    const QString home = QDir::homePath();
    // Forty-five errors are given, but only thirty reach the report, hence 13 + 30 lines.
    for (int i = 0; i < 45; ++i)
        facts.last_errors << QStringLiteral("kuva%1.jpg: ei voitu lukea %2/Kuvat/kuva%1.jpg").arg(i).arg(home);
    const QString text = error_report_text(facts);
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Dropping the final newline keeps split from yielding an empty last element.
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13 + 30);
    EXPECT_EQ(lines.mid(0, 13),
              (QStringList{"Arkistomo – tekninen virheraportti", "Ohjelmaversio: 2.0.1",
                           "Aika: 2026-06-23T14:05:09",
                           "Windows / käyttöjärjestelmä: Debian 12 (linux 6.1)",
                           "Ajoympäristö: Qt 6.4",
                           "Videoiden lukija: ohjelmaan sisältyvä libavformat 59.27.100",
                           "HEIC-kuvien lukija: ohjelmaan sisältyvä libheif 1.15.1",
                           "Valitut mediatyypit: Kuva, Oheistiedosto, RAW, Video",
                           "Ohitetut kansiot: cache; ", "",
                           "Tietosuojahuomautus: Raportti ei sisällä kuvia, videoita, täydellisiä "
                           "kansiopolkuja eikä lisenssi- tai maksutietoja.",
                           "", "Viimeisimmät tekniset virheet:"}));
    // The first and last kept lines are kuva0 and kuva29, so the report keeps the earliest thirty
    // errors in order, not the latest.
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("- kuva0.jpg: ")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("- kuva29.jpg: ")));
    EXPECT_FALSE(text.contains(home + QLatin1Char('/'))) << "folder paths are masked";

    facts.last_errors.clear();
    facts.media_types.clear();
    const QStringList empty = error_report_text(facts).chopped(1).split(QLatin1Char('\n'));
    // Index 7 is the media-type line; with no types, nothing follows the colon.
    EXPECT_EQ(empty[7], QStringLiteral("Valitut mediatyypit: "));
    EXPECT_EQ(empty.last(), QStringLiteral("- Ei tallennettuja virheitä tässä istunnossa."));
    // The name carries the time as yyyyMMdd_HHmmss, here 20260623_140509.
    EXPECT_EQ(error_report_file_name(facts.now), QStringLiteral("Arkistomo_virheraportti_20260623_140509.txt"));
}

}  // namespace
}  // namespace arkistomo
