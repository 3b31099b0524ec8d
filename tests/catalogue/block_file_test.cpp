#include "catalogue/block_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;

// Every read gives the file's own bytes, whether it is served from a kept
// block, loads one, straddles two, is too long to keep or runs past the
// end; and reading at an offset leaves the position to other readers.
TEST(BlockFile, ReadsTheFilesBytesAtAnyOffset) {
    TempFolder tmp;
    QByteArray bytes(3 * 1024 * 1024 + 123, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 31 + i / 4096) & 0xFF);
    const QString path = tmp.file("a.bin");
    test::write_file(path, bytes);
    BlockFile file(path);
    ASSERT_TRUE(file.open_for_reading());
    ASSERT_EQ(file.size(), bytes.size());
    struct Read {
        qint64 at, count;
    };
    const std::vector<Read> reads = {
        {0, 12},        {100, 50},      {4000, 200},       {0, 12},        {8192, 70000},
        {9000, 16},     {20000, 4},     {0, 2 * 1024 * 1024}, {5, 10},     {bytes.size() - 10, 100},
        {bytes.size(), 5}, {1024 * 1024, 1024 * 1024 + 1}, {30, 3},        {8190, 4},
    };
    ASSERT_TRUE(file.seek(7));
    for (const Read& r : reads) {
        QByteArray got(r.count, '\0');
        const qint64 n = file.read_at(r.at, got.data(), r.count);
        const QByteArray expected = bytes.mid(r.at, r.count);
        ASSERT_EQ(n, expected.size()) << r.at << " " << r.count;
        got.truncate(n);
        EXPECT_EQ(got, expected) << r.at << " " << r.count;
    }
    EXPECT_EQ(file.pos(), 7);
    EXPECT_EQ(file.read(5), bytes.mid(7, 5));
}

}  // namespace
}  // namespace arkistomo
