#pragma once
// Reading back the CSV reports the program writes.

#include <QString>
#include <QStringList>
#include <vector>

namespace arkistomo::test {

/// A reader for the CSV dialect the reports use: comma separated, fields
/// in double quotes where needed with "" for a quote, CRLF after a record.
/// Fails the running test when the last line does not end with CRLF.
std::vector<QStringList> parse_csv(const QString& text);

/// The file's records after its byte-order mark, header first; empty when
/// the file cannot be read.
std::vector<QStringList> read_csv_file(const QString& path);

}  // namespace arkistomo::test
