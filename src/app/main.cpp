// Entry point of the desktop application.

#include "catalogue/image_support.h"
#include "catalogue/vocabulary.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(arkistomo::APP_TITLE);

    if (!arkistomo::image_library_available()) {
        const QString message = arkistomo::image_library_missing_message();
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        QMessageBox::critical(nullptr, arkistomo::APP_TITLE, message);
        return 1;
    }
    arkistomo::heif_enabled();  // decided once, before the first scan

    arkistomo::PhotoSorterApp window;
    window.show();
    return QApplication::exec();
}
