#include "common/utf8.h"

namespace arkistomo {
namespace {

struct Utf8Step {
    qsizetype length;  ///< bytes consumed
    char32_t code;     ///< valid only when `ok`
    bool ok;
};

// One step of the decoder. A malformed sequence consumes its longest valid
// prefix (at least one byte), so the byte that broke it is read again as a
// possible start of the next character.
Utf8Step utf8_step(const unsigned char* p, qsizetype left) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return {1, lead, true};
    int follow = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2, code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3, code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return {1, 0, false};
    }
    qsizetype used = 1;
    for (int k = 0; k < follow; ++k, ++used) {
        if (used >= left) return {used, 0, false};
        const unsigned char byte = p[used];
        if (byte < (k == 0 ? low : 0x80) || byte > (k == 0 ? high : 0xBF)) return {used, 0, false};
        code = (code << 6) | (byte & 0x3F);
    }
    return {used, code, true};
}

void append_code_point(QString& out, char32_t code) {
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(static_cast<char16_t>(code)));
    }
}

// Runs the decoder over the bytes; `invalid` gets each byte of a malformed
// sequence.
template <typename OnInvalid>
QString decode(const QByteArray& bytes, OnInvalid invalid) {
    QString out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const Utf8Step step = utf8_step(data + i, bytes.size() - i);
        if (step.ok)
            append_code_point(out, step.code);
        else
            for (qsizetype k = 0; k < step.length; ++k) invalid(out, data[i + k]);
        i += step.length;
    }
    return out;
}

}  // namespace

QString decode_utf8_dropping_invalid(const QByteArray& bytes) {
    return decode(bytes, [](QString&, unsigned char) {});
}

QString decode_utf8_escaping_invalid(const QByteArray& bytes) {
    // Only bytes from 0x80 up can break a sequence: ASCII is always valid.
    return decode(bytes, [](QString& out, unsigned char byte) {
        out.append(QChar(static_cast<char16_t>(0xDC00 + byte)));
    });
}

}  // namespace arkistomo
