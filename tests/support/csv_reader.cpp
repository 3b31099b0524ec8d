/*
 * Turns the CSV text of a report back into rows of fields for tests to compare. read_csv_file
 * loads the file as UTF-8, drops a leading byte-order mark and passes the text to parse_csv, which
 * reads it in one pass and tracks whether it is inside quotes.
 */
#include "support/csv_reader.h"

#include <QFile>
#include <gtest/gtest.h>

namespace arkistomo::test {

std::vector<QStringList> parse_csv(const QString& text) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one literal quote and skips the second one, so
            // "a""b" gives a"b. A lone quote ends the quoting.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.append(field), field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record.append(field), field.clear();
            records.push_back(record), record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last line must end with CRLF";
    return records;
}

std::vector<QStringList> read_csv_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return parse_csv(text);
}

}  // namespace arkistomo::test
