// Test entry point: a GUI application object under the offscreen platform,
// so tests can decode images and (in the window tests) show widgets, and a
// settings folder of their own.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef ARKISTOMO_WIDGET_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test, nor a program a test starts, may read or write the settings
    // of the person running the tests.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("APPDATA", QFile::encodeName(config.path()));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
