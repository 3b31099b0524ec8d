#include "ui/main_window.h"

#include "catalogue/vocabulary.h"

namespace arkistomo {

PhotoSorterApp::PhotoSorterApp(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(APP_TITLE);
    resize(1180, 760);
}

}  // namespace arkistomo
