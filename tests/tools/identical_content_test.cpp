// Digests of files read side by side.

#include "tools/identical_content.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <cstring>
#include <system_error>

#include "common/os_error_text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

// The lower-case hex SHA-256 of the bytes, the form in which digest strings are compared.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Longer than the blocks the files are read in, so that files can part
// after a block or more of common content.
const QByteArray LONG = QByteArray("0123456789abcdef").repeated(40000);  // 640 000 bytes

// Returns a copy of the bytes with one byte XORed with 0x55, so it differs from the input in
// exactly that place.
QByteArray changed_at(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

// Each file's digest and size must be those of its own bytes, whatever it shares with the files
// read beside it, and no file may carry an error.
TEST(IdenticalContent, EveryFileGetsTheDigestOfItsOwnBytes) {
    struct Case {
        const char* name;
        std::vector<QByteArray> contents;
    };
    // The prefix cases, of 262 144 and 524 288 bytes of LONG, check that a file which ends while
    // longer files go on still gets its own digest. In the last of them the third file is one byte
    // shorter.
    const std::vector<Case> cases = {
        {"a pair of copies", {"same bytes", "same bytes"}},
        {"equal size, other bytes", {"0123456789", "abcdefghij"}},
        {"empty files", {"", ""}},
        {"copies over several blocks", {LONG, LONG, LONG}},
        {"parting in the first byte", {LONG, changed_at(LONG, 0)}},
        {"parting in the last byte", {LONG, changed_at(LONG, LONG.size() - 1)}},
        // Three that part in two places: the first two stay together
        // longest, and copies of both come later.
        {"parting at different blocks",
         {LONG, LONG, changed_at(LONG, 300000), changed_at(LONG, 600000), LONG,
          changed_at(LONG, 300000)}},
        {"one a beginning of the other", {LONG, LONG.left(262144), LONG.left(262144)}},
        {"a whole number of blocks", {LONG.left(524288), LONG.left(524288), LONG.left(524287)}},
        {"a single file", {LONG}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        QStringList paths;
        for (std::size_t i = 0; i < c.contents.size(); ++i) {
            paths << tmp.file(QString("%1.jpg").arg(i));
            write_file(paths.back(), c.contents[i]);
        }
        // digest_together returns one entry per path, in the order the paths were given.
        const std::vector<ContentDigest> digests = digest_together(paths);
        ASSERT_EQ(digests.size(), c.contents.size());
        for (std::size_t i = 0; i < c.contents.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(digests[i].digest, sha256(c.contents[i]));
            EXPECT_EQ(digests[i].size, c.contents[i].size());
            EXPECT_TRUE(digests[i].error.isEmpty());
        }
    }
}

TEST(IdenticalContent, AFileThatCannotBeOpenedHasOnlyItsError) {
    TempFolder tmp;
    write_file(tmp.file("a.jpg"), LONG);
    write_file(tmp.file("b.jpg"), LONG);
    // The missing path sits between readable ones and a.jpg appears twice, yet every position
    // still gets its own result.
    const std::vector<ContentDigest> digests = digest_together(
        {tmp.file("a.jpg"), tmp.file("puuttuu.jpg"), tmp.file("b.jpg"), tmp.file("a.jpg")});
    ASSERT_EQ(digests.size(), 4u);
    EXPECT_EQ(digests[1].error, QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
                                   QString::fromLocal8Bit(std::strerror(ENOENT)) + ")");
    // A file that fails carries its error and an empty digest.
    EXPECT_TRUE(digests[1].digest.isEmpty());
    for (std::size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(digests[i].error.isEmpty()) << i;
        EXPECT_EQ(digests[i].digest, sha256(LONG)) << i;
    }
}

// The start key depends only on the first block: a change at byte 4095 alters it and a change at
// 4096 or later does not. size still reports the whole file.
TEST(IdenticalContent, TheStartSetsApartOnlyFilesThatDifferInTheirFirstBlock) {
    struct Case {
        const char* name;
        QByteArray first, second;
        bool same_key;
    };
    const std::vector<Case> cases = {
        {"copies", LONG, LONG, true},
        {"parting in the first byte", LONG, changed_at(LONG, 0), false},
        {"parting at the end of the first block", LONG, changed_at(LONG, 4095), false},
        {"parting after the first block", LONG, changed_at(LONG, 4096), true},
        {"parting in the last byte", LONG, changed_at(LONG, LONG.size() - 1), true},
        {"small files, other bytes", "0123456789", "abcdefghij", false},
        {"empty files", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        write_file(tmp.file("a.jpg"), c.first);
        write_file(tmp.file("b.jpg"), c.second);
        const ContentStart a = read_content_start(tmp.file("a.jpg"));
        const ContentStart b = read_content_start(tmp.file("b.jpg"));
        EXPECT_TRUE(a.error.isEmpty());
        EXPECT_TRUE(b.error.isEmpty());
        EXPECT_EQ(a.size, c.first.size());
        EXPECT_EQ(b.size, c.second.size());
        // Keys are only compared for equality, so the test does not depend on how a key is formed.
        EXPECT_EQ(a.key == b.key, c.same_key);
    }
}

TEST(IdenticalContent, AStartThatCannotBeReadHasTheErrorAWholeReadingWouldGive) {
    TempFolder tmp;
    const ContentStart start = read_content_start(tmp.file("puuttuu.jpg"));
    // The start reading and a whole reading of the same missing file give the same error text.
    EXPECT_EQ(start.error, digest_together({tmp.file("puuttuu.jpg")}).front().error);
    EXPECT_EQ(start.error, QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
                               QString::fromLocal8Bit(std::strerror(ENOENT)) + ")");
#ifndef _WIN32
    // A named pipe in a photo's place is turned away at once, by both, in
    // the words a size asked of it gives, never waited on for a writer.
    const QString pipe = tmp.file("putki.jpg");
    // mkfifo makes a named pipe that only its owner can read and write. The test stops if the pipe
    // cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ContentStart pipe_start = read_content_start(pipe);
    EXPECT_EQ(pipe_start.error, digest_together({pipe}).front().error);
    // The expected text is what os_error_text gives for not_supported.
    EXPECT_EQ(pipe_start.error, os_error_text(std::make_error_code(std::errc::not_supported)));
#endif
}

}  // namespace
}  // namespace arkistomo
