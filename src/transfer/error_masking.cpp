/*
 * Masks an error text in three passes: Windows paths first, then POSIX paths, then the home
 * folder. It then cuts the result by characters rather than UTF-16 units, so a cut never leaves
 * half of a surrogate pair.
 */
#include "transfer/error_masking.h"

#include <QDir>
#include <QRegularExpression>

namespace arkistomo {
namespace {

/// The first `limit` characters, never splitting a surrogate pair.
QString first_characters(const QString& text, int limit) {
    // Counts whole characters. With limit 2 and text "a😀b", the loop adds 1 unit for "a" and 2 for
    // the pair, so units is 3 and the result is "a😀".
    qsizetype units = 0;
    for (int count = 0; count < limit && units < text.size(); ++count) {
        // A high surrogate at the very end, with no partner, counts as one unit on its own.
        bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                    text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

}  // namespace

QString sanitize_error(const QString& value, const QString& home_folder) {
    static const QRegularExpression windows_path(QStringLiteral("[A-Za-z]:\\\\[^\\r\\n]+"));
    // At least two slash-ended components must follow the first slash, so "/usr/bin" stays as it
    // is while "/home/u/x" becomes "<polku>".
    static const QRegularExpression posix_path(QStringLiteral("/(?:[^\\s/]+/){2,}[^\\s]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString text = value;
    text.replace(windows_path, QStringLiteral("<polku>"));
    text.replace(posix_path, QStringLiteral("<polku>"));
    // A home folder of "/" (or none) would mask every slash of the text.
    QString home = QDir::toNativeSeparators(home_folder);
    // Runs after the path passes, so it only masks home-folder text that those patterns did not
    // already replace.
    if (home.size() > 1) text.replace(home, QStringLiteral("<kotikansio>"));
    return first_characters(text, SANITIZED_ERROR_LIMIT);
}

QString sanitize_error(const QString& value) { return sanitize_error(value, QDir::homePath()); }

}  // namespace arkistomo
