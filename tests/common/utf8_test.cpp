/*
 * Checks the two lenient UTF-8 decoders on malformed input. One drops each invalid byte; the other
 * keeps each invalid byte as its own code unit, so different byte strings stay different.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace arkistomo {
namespace {

struct Utf8Case {
    const char* what;
    QByteArray bytes;
    QString dropping;  ///< decode_utf8_dropping_invalid
    QString escaping;  ///< decode_utf8_escaping_invalid
};

// Builds a QString from raw UTF-16 code units. This is needed because escaped bytes come out as
// lone surrogates, which no valid UTF-8 literal can spell.
QString units(std::initializer_list<char16_t> codes) {
    QString text;
    for (char16_t c : codes) text.append(QChar(c));
    return text;
}

TEST(Utf8, DropsOrEscapesEachInvalidByte) {
    // Each invalid byte b escapes to the unit 0xDC00 + b, so the Latin-1 byte 0xE4 becomes 0xDCE4.
    // In the broken-sequence case, the lead 0xE2 is escaped and the '(' after it is decoded
    // normally.
    const std::vector<Utf8Case> cases = {
        {"valid text stays", QByteArray("k\xc3\xa4si \xf0\x9f\x93\xb7"), QString::fromUtf8("käsi \xF0\x9F\x93\xB7"),
         QString::fromUtf8("käsi \xF0\x9F\x93\xB7")},
        {"a Latin-1 byte", QByteArray("kes\xe4"), "kes", units({'k', 'e', 's', 0xDCE4})},
        {"a cut sequence at the end", QByteArray("x\xe2\x82"), "x", units({'x', 0xDCE2, 0xDC82})},
        {"the byte that broke a sequence starts the next", QByteArray("\xe2(a"), "(a", units({0xDCE2, '(', 'a'})},
        {"an encoded surrogate", QByteArray("\xed\xa0\x80"), "", units({0xDCED, 0xDCA0, 0xDC80})},
        {"an overlong slash", QByteArray("\xc0\xaf"), "", units({0xDCC0, 0xDCAF})},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(decode_utf8_dropping_invalid(c.bytes), c.dropping) << c.what;
        EXPECT_EQ(decode_utf8_escaping_invalid(c.bytes), c.escaping) << c.what;
    }
}

// Names from old archives must never merge: one byte apart stays apart.
TEST(Utf8, EscapingKeepsDifferentBytesApart) {
    EXPECT_NE(decode_utf8_escaping_invalid("kes\xe4.jpg"), decode_utf8_escaping_invalid("kes\xe5.jpg"));
    EXPECT_NE(decode_utf8_escaping_invalid("kes\xe4.jpg"), QString::fromUtf8("kes\xEF\xBF\xBD.jpg"));
}

}  // namespace
}  // namespace arkistomo
