#include "catalogue/heif_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <future>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "catalogue/image_support.h"
#include "catalogue/video_probe_module.h"
#include "support/fixtures.h"
#include "transfer/error_report.h"

namespace arkistomo {
namespace {

using test::TempFolder;

TEST(HeifImage, TheReaderModuleBesideTheProgramLoadsAndDecodes) {
    const HeifModule module = load_heif_module(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(module.problem.isEmpty()) << module.problem.toStdString();
    ASSERT_TRUE(module.decode);
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(heif_reader_version()).hasMatch())
        << heif_reader_version().toStdString();
    ASSERT_TRUE(heif_enabled()) << "no HEVC decoder: " << heif_reader_version().toStdString();

    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("kesä – ääkköset.heic"));
    if (!test::make_heic(path, 64, 48, {})) GTEST_SKIP() << "no HEVC encoder";
    const QImage image = decode_heif_image(path);
    EXPECT_EQ(image.size(), QSize(64, 48));
    EXPECT_TRUE(decode_heif_image(tmp.file(QStringLiteral("ei_ole.heic"))).isNull());
}

#ifndef Q_OS_WIN
// A FIFO in a photo's place is turned away at once; opened by name, it
// would wait for a writer that never comes.
TEST(HeifImage, AFifoNamedHeicIsNotWaitedFor) {
    TempFolder tmp;
    const QString fifo = tmp.file(QStringLiteral("putki.heic"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto decoded = std::async(std::launch::async, [&] { return decode_heif_image(fifo); });
    const bool returned = decoded.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // Lets a reader that is stuck opening it go on.
        QFile writer(fifo);
        writer.open(QIODevice::WriteOnly);
    }
    EXPECT_TRUE(returned);
    EXPECT_TRUE(decoded.get().isNull());
}
#endif

// Where the module is missing, is no library or is another module, every
// HEIC photo would be read as unreadable and undated: the error report's
// HEIC line says why instead of a version, naming the module but no folder.
TEST(HeifImage, AReaderModuleThatCannotBeLoadedIsNamedInTheErrorReport) {
    const QString video_module = QDir(QCoreApplication::applicationDirPath()).filePath(video_module_file_name());
    struct Case {
        const char* name;
        QString copied_from;      ///< a module to put in its place
        QByteArray module_bytes;  ///< or these bytes; neither: no module at all
        QString problem;          ///< what the problem says, when it is ours
    };
    const Case cases[] = {
        {"missing", {}, {}, heif_module_file_name() + QStringLiteral(" puuttuu ohjelman kansiosta")},
        {"not a library", {}, "ei kirjasto", {}},
        {"the video reader", video_module, {},
         heif_module_file_name() + QStringLiteral(" ei ole tämän ohjelmaversion HEIC-kuvien lukija")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const QString path = tmp.file(heif_module_file_name());
        if (!c.copied_from.isEmpty()) ASSERT_TRUE(QFile::copy(c.copied_from, path));
        if (!c.module_bytes.isEmpty()) test::write_file(path, c.module_bytes);
        const HeifModule module = load_heif_module(tmp.path());
        EXPECT_FALSE(module.version);
        EXPECT_FALSE(module.can_decode);
        EXPECT_FALSE(module.read_header);
        EXPECT_FALSE(module.decode);
        if (!c.problem.isEmpty()) EXPECT_EQ(module.problem, c.problem);
        EXPECT_TRUE(module.problem.contains(heif_module_file_name())) << module.problem.toStdString();
        EXPECT_FALSE(module.problem.contains(tmp.path())) << module.problem.toStdString();
        EXPECT_FALSE(module.problem.contains(QDir::toNativeSeparators(tmp.path())));

        ErrorReportFacts facts;
        facts.heif_reader_version = heif_module_version_text(module);
        const QStringList lines = error_report_text(facts).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 7);
        EXPECT_EQ(lines[6], QStringLiteral("HEIC-kuvien lukija: ohjelmaan sisältyvä libheif ei käytössä: "
                                           "HEIC-kuvien lukijaa ei voitu ladata (") +
                                module.problem +
                                QStringLiteral("), joten HEIC- ja HEIF-kuvien päivämääriä, laitteita ja "
                                               "pikkukuvia ei lueta"));
    }
}

}  // namespace
}  // namespace arkistomo
