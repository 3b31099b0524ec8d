/*
 * Checks sha256_file and files_equal on real temporary files. Digests must match known values and
 * an in-memory hash across block-size boundaries. Read errors must surface as std::system_error
 * carrying the system's code. Equality must catch a difference in any byte or in length.
 */
#include "planning/file_hash.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

QByteArray patterned_bytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Bytes vary with position so that neighbouring blocks differ; for example i = 7 gives (917 +
    // 1) & 0xFF = 150.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

TEST(Sha256File, GivesLowerCaseHexOfTheWholeContent) {
    TempFolder dir;
    write_file(dir.file("empty"), {});
    write_file(dir.file("abc"), "abc");
    // These are the well-known SHA-256 digests of empty input and of the three bytes abc, in
    // lower-case hex.
    EXPECT_EQ(sha256_file(dir.file("empty")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_file(dir.file("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256File, BlockBoundariesDoNotChangeTheDigest) {
    TempFolder dir;
    // Sizes just below, at and just above one block, plus several blocks with a partial tail,
    // cover files whose end falls short of, on, or past a block boundary.
    const qsizetype sizes[] = {HASH_BLOCK_SIZE - 1, HASH_BLOCK_SIZE, HASH_BLOCK_SIZE + 1,
                               3 * HASH_BLOCK_SIZE + 17};
    for (qsizetype size : sizes) {
        QByteArray bytes = patterned_bytes(size);
        write_file(dir.file("f"), bytes);
        QString expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(sha256_file(dir.file("f")), expected) << size;
    }
}

// Gives the code carried by a std::system_error from hashing, or an empty code when hashing
// succeeds, so a true result means some system error was thrown.
std::error_code error_of_hashing(const QString& path) {
    try {
        sha256_file(path);
    } catch (const std::system_error& e) {
        return e.code();
    }
    return {};
}

TEST(Sha256File, ReadFailuresReachTheCallerWithTheSystemError) {
    TempFolder dir;
    EXPECT_EQ(error_of_hashing(dir.file("missing.jpg")).value(), ENOENT);
    // Only a regular file is read: a folder is refused with the system's error.
    EXPECT_TRUE(error_of_hashing(dir.path()));
#ifdef Q_OS_LINUX
    // Opens and reports a size, but reading at offset 0 fails with EIO.
    EXPECT_EQ(error_of_hashing("/proc/self/mem").value(), EIO);
#endif
}

TEST(FilesEqual, ComparesEveryByteAcrossBlocks) {
    TempFolder dir;
    const QByteArray big = patterned_bytes(2 * HASH_BLOCK_SIZE + 5);
    QByteArray last_differs = big;
    last_differs[last_differs.size() - 1] = static_cast<char>(last_differs.back() ^ 1);
    QByteArray second_block_differs = big;
    second_block_differs[HASH_BLOCK_SIZE + 3] = static_cast<char>(second_block_differs[HASH_BLOCK_SIZE + 3] ^ 1);
    struct Case {
        const char* name;
        QByteArray a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same bytes", big, big, true},
        {"both empty", QByteArray(), QByteArray(), true},
        {"last byte differs", big, last_differs, false},
        {"a byte of the second block differs", big, second_block_differs, false},
        {"one is the other's beginning", big, big.left(HASH_BLOCK_SIZE), false},
        {"one block against one block and a byte", big.left(HASH_BLOCK_SIZE), big.left(HASH_BLOCK_SIZE + 1), false},
        {"empty against one byte", QByteArray(), QByteArray("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file("a"), c.a);
        write_file(dir.file("b"), c.b);
        EXPECT_EQ(files_equal(dir.file("a"), dir.file("b")), c.equal);
        // Both argument orders are checked, so the result cannot depend on which file is shorter
        // or which is opened first.
        EXPECT_EQ(files_equal(dir.file("b"), dir.file("a")), c.equal);
    }
}

TEST(FilesEqual, AMissingFileThrowsTheSystemsError) {
    TempFolder dir;
    write_file(dir.file("a"), "a");
    // The missing file is tried in each position, so a failure to open either the first or the
    // second file reports ENOENT.
    for (const auto& [first, second] : {std::pair{"a", "missing"}, std::pair{"missing", "a"}}) {
        try {
            files_equal(dir.file(first), dir.file(second));
            ADD_FAILURE() << "no exception";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), ENOENT);
        }
    }
}

}  // namespace
}  // namespace arkistomo
