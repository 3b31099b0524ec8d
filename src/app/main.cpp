// Entry point of the desktop application.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "catalogue/image_support.h"
#include "ui/background_work.h"
#include "ui/main_window.h"
#include "vocabulary/vocabulary.h"

namespace {

// Qt's own dialog buttons and file chooser in Finnish, where the
// translations are installed.
void install_finnish_translation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Finnish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(arkistomo::APP_TITLE);
    install_finnish_translation(app);

    if (!arkistomo::image_library_available()) {
        const QString message = arkistomo::image_library_missing_message();
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        QMessageBox::critical(nullptr, arkistomo::APP_TITLE, message);
        return 1;
    }
    arkistomo::heif_enabled();  // decided once, before the first scan

    arkistomo::PhotoSorterApp window;
    window.show();
    const int code = QApplication::exec();
    if (arkistomo::background_work_running()) {
        // A worker still runs: end at once instead of tearing down the
        // libraries under it. Its files are written atomically, and an
        // interrupted sort run stays resumable from its run-state file.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
