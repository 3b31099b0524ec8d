/*
 * Tests sanitize_error, which takes an error message and a home folder and returns the message
 * with path-like runs replaced by "<polku>", the bare home folder replaced by "<kotikansio>", and
 * the result cut to a length limit. Each case pairs an input with its expected text and is checked
 * in a loop.
 */
#include "transfer/error_masking.h"

#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// The table pins where a mask ends. In "/media/usb/Kuvat/IMG 1.jpg" the space ends the mask, so "
// 1.jpg" survives. "/mnt/a" has only two parts and stays, while "/mnt/a/b/c.jpg" is masked. The
// home folder alone gives the home mask, but a path under it gives the plain path mask.
TEST(SanitizeError, MasksPathsAndTheHomeFolder) {
    const QString home = QStringLiteral("/home/maija");
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"Levy täynnä", "Levy täynnä"},
        {"[Errno 13] Permission denied: 'C:\\Users\\someone\\Kuvat\\a b.jpg'\nseuraava rivi",
         "[Errno 13] Permission denied: '<polku>\nseuraava rivi"},
        {"d:\\x", "<polku>"},
        {"/media/usb/Kuvat/IMG 1.jpg: Permission denied", "<polku> 1.jpg: Permission denied"},
        {"kopio /mnt/a/b/c.jpg epäonnistui", "kopio <polku> epäonnistui"},
        {"kaksi osaa /mnt/a ei maskata", "kaksi osaa /mnt/a ei maskata"},
        {"kansio /home/maija puuttuu", "kansio <kotikansio> puuttuu"},
        {"/home/maija/Kuvat/x.jpg", "<polku>"},
        {"https://example.invalid/a/b", "https:/<polku>"},
    };
    // The raw input is streamed on failure so that the failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(sanitize_error(QString::fromUtf8(c.input), home), QString::fromUtf8(c.expected))
            << c.input;
}

// A root or empty home folder adds no masking, and short relative pairs such as "a/b" are not
// taken for paths.
TEST(SanitizeError, RootAsHomeMasksNothingExtra) {
    EXPECT_EQ(sanitize_error("a/b ja c/d", "/"), "a/b ja c/d");
    EXPECT_EQ(sanitize_error("a/b", ""), "a/b");
}

TEST(SanitizeError, CutsToAThousandCharacters) {
    EXPECT_EQ(sanitize_error(QString(1500, u'x'), "/home/x").size(), 1000);
    EXPECT_EQ(sanitize_error(QString(1000, u'x'), "/home/x").size(), 1000);
    // A character outside the basic plane counts once and is never split.
    QString emoji = QString::fromUtf8("😀");
    QString text = QString(999, u'x') + emoji + emoji;
    // The limit is 1000 characters. 999 x's plus one emoji makes exactly 1000, so the second emoji
    // is dropped whole rather than leaving half a surrogate pair.
    EXPECT_EQ(sanitize_error(text, "/home/x"), QString(999, u'x') + emoji);
}

}  // namespace
}  // namespace arkistomo
