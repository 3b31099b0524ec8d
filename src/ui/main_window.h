#pragma once
// The main window of the desktop application.

#include <QMainWindow>

namespace arkistomo {

class PhotoSorterApp : public QMainWindow {
    Q_OBJECT
public:
    explicit PhotoSorterApp(QWidget* parent = nullptr);
};

}  // namespace arkistomo
