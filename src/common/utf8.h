#pragma once
// UTF-8 decoding for the two places where bytes of unknown quality become
// text: metadata values, whose stray bytes are dropped, and POSIX file
// names, whose stray bytes must stay apart so that two names never become
// one.
//
// Stateless; any thread may call these.

#include <QByteArray>
#include <QString>

namespace arkistomo {

/// UTF-8 to text, leaving out every byte that is not part of a well-formed
/// sequence (so a stray Latin-1 byte in a camera tag vanishes instead of
/// turning into a replacement character).
QString decode_utf8_dropping_invalid(const QByteArray& bytes);

/// UTF-8 to text, each byte that is not part of a well-formed sequence
/// becoming the lone surrogate U+DC80 to U+DCFF (0x80 plus its value less
/// 0x80), the convention other systems use for undecodable file names.
/// Different bytes give different texts, and valid UTF-8 never gives a lone
/// surrogate, so such a text says by itself that its bytes were not UTF-8.
QString decode_utf8_escaping_invalid(const QByteArray& bytes);

}  // namespace arkistomo
