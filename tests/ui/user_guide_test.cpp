// The user guide shipped beside the program names what the window shows:
// every button and option a user can press, by its own text.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include "window_harness.h"

namespace arkistomo {
namespace {

// The guide's text with every run of white space (line breaks too) as one
// space, so that a text wrapped across two lines is still found.
QString guide_text() {
    QFile file(QStringLiteral(ARKISTOMO_RESOURCES_DIR "/OHJE_Arkistomo.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).simplified();
}

// A control's text as the guide would quote it: without the arrow that
// shows a toggle's state.
QString plain(const QString& text) {
    QString result = text;
    result.remove(QChar(0x25BE));
    return result.simplified();
}

TEST(UserGuide, NamesEveryButtonAndOptionOfTheWindow) {
    const QString guide = guide_text();
    ASSERT_FALSE(guide.isEmpty());
    test::WindowHarness h;
    QStringList missing;
    auto look_for = [&](const QString& text) {
        if (!text.isEmpty() && !guide.contains(text, Qt::CaseInsensitive)) missing << text;
    };
    for (const QPushButton* button : h.window().findChildren<QPushButton*>()) {
        const QString text = plain(button->text());
        // "?" and "Valitse…" explain themselves; the problems button
        // carries the number of files, which the guide writes as {n}.
        if (text == QLatin1String("?") || text == QStringLiteral("Valitse…") ||
            button == h.ui().problems)
            continue;
        look_for(text);
    }
    for (const QCheckBox* check : h.window().findChildren<QCheckBox*>()) look_for(plain(check->text()));
    for (const QRadioButton* radio : h.window().findChildren<QRadioButton*>())
        look_for(plain(radio->text()));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(guide.contains(QStringLiteral("\"Tarkista {n} tiedostoa\"")));
}

// Videos are read by the program itself; nothing in the guide sends the
// user to install a program.
TEST(UserGuide, AsksTheUserToInstallNothing) {
    const QString guide = guide_text();
    for (const char* word : {"ffprobe", "ffmpeg", "asenna", "asennus"})
        EXPECT_FALSE(guide.contains(QString::fromUtf8(word), Qt::CaseInsensitive)) << word;
}

}  // namespace
}  // namespace arkistomo
