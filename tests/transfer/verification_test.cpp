/*
 * Tests verify_transferred_file, which compares a source file with its copied target and returns a
 * VerificationResult holding a pass flag and one of the VERIFY_* texts. A case table rewrites two
 * files in one temporary folder and sets their modification times, then checks the rules in order.
 * A size mismatch fails under any policy. size_mtime accepts a time gap of up to 2.1 s measured
 * below whole seconds. sha256 ignores times and compares content, and an unknown policy name
 * behaves like size_mtime. Further tests turn stat and read failures into failed results and use
 * utimensat for times that std::filesystem's clock cannot hold.
 */
#include "transfer/verification.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "support/fixtures.h"

namespace arkistomo {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;
using test::write_file;

// Encodes the Qt path with QFile::encodeName so std::filesystem reaches the same file Qt wrote;
// this last_write_time overload throws filesystem_error on failure, which ends the test.
void set_mtime(const QString& path, std::filesystem::file_time_type t) {
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), t);
}

// One row of the decision table: the target's bytes, how far its time sits from the source's, the
// policy name, and the expected flag and text.
struct VerifyCase {
    const char* label;
    QByteArray target_content;
    // Added to the shared base time; a negative value makes the target older than the source.
    std::chrono::nanoseconds target_offset;
    QString policy;
    bool passed;
    QString text;
};

TEST(VerifyTransferredFile, DecidesBySizeThenPolicy) {
    const QByteArray source = "0123456789";
    // The source is ten bytes. Rows shorten it by one byte, move the target's time across the 2.1
    // s limit in both directions, or change the last byte so the size stays equal and only a
    // digest can tell the difference.
    const VerifyCase cases[] = {
        {"one byte short, size_mtime", "012345678", 0ns, VERIFY_SIZE_MTIME, false,
         VERIFY_SIZE_DIFFERS},
        {"one byte short, sha256", "012345678", 0ns, VERIFY_SHA256, false, VERIFY_SIZE_DIFFERS},
        {"2.0 s apart", source, 2s, VERIFY_SIZE_MTIME, true, VERIFY_SIZE_MTIME_MATCH},
        {"exactly 2.1 s apart", source, 2100ms, VERIFY_SIZE_MTIME, true, VERIFY_SIZE_MTIME_MATCH},
        {"2.1 s earlier", source, -2100ms, VERIFY_SIZE_MTIME, true, VERIFY_SIZE_MTIME_MATCH},
        // Whole seconds would call this 2 s and pass it.
        {"2.15 s apart", source, 2150ms, VERIFY_SIZE_MTIME, false, VERIFY_MTIME_DIFFERS},
        {"2.1 s and a microsecond", source, 2100001us, VERIFY_SIZE_MTIME, false,
         VERIFY_MTIME_DIFFERS},
        {"3 s apart, size_mtime", source, 3s, VERIFY_SIZE_MTIME, false, VERIFY_MTIME_DIFFERS},
        {"3 s apart, sha256 ignores time", source, 3s, VERIFY_SHA256, true, VERIFY_DIGEST_MATCHES},
        {"other content, size_mtime", "0123456780", 0ns, VERIFY_SIZE_MTIME, true,
         VERIFY_SIZE_MTIME_MATCH},
        {"other content, sha256", "0123456780", 0ns, VERIFY_SHA256, false, VERIFY_DIGEST_DIFFERS},
        {"unknown policy is size_mtime", "0123456780", 3s, "md5", false, VERIFY_MTIME_DIFFERS},
    };
    TempFolder dir;
    const auto base = std::filesystem::file_time_type::clock::now() - 1h;
    for (const VerifyCase& c : cases) {
        // Both files are rewritten on every row, so a short target from one case never carries
        // into the next; writing changes the time, so both set_mtime calls must come after both
        // writes.
        write_file(dir.file("a.jpg"), source);
        write_file(dir.file("b.jpg"), c.target_content);
        set_mtime(dir.file("a.jpg"), base);
        set_mtime(dir.file("b.jpg"), base + c.target_offset);
        VerificationResult r =
            verify_transferred_file(dir.file("a.jpg"), dir.file("b.jpg"), c.policy);
        EXPECT_EQ(r.passed, c.passed) << c.label;
        EXPECT_EQ(r.text, c.text) << c.label;
    }
}

TEST(VerifyTransferredFile, ReadFailuresBecomeFailedResults) {
    TempFolder dir;
    write_file(dir.file("a.jpg"), "abc");
    // A Finnish reason, with the system's own message, follows the prefix.
    const QString no_file = VERIFY_STAT_FAILED.arg(
        QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
        QString::fromStdString(std::make_error_code(std::errc::no_such_file_or_directory).message()) +
        ")");
    // A missing file on either side gives the same stat-failed text under both policies, so these
    // rows never reach the size or policy comparison.
    for (const QString& policy : {VERIFY_SIZE_MTIME, VERIFY_SHA256}) {
        VerificationResult r =
            verify_transferred_file(dir.file("a.jpg"), dir.file("gone.jpg"), policy);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.text, no_file);
        r = verify_transferred_file(dir.file("gone.jpg"), dir.file("a.jpg"), policy);
        EXPECT_EQ(r.text, no_file);
    }
#ifdef Q_OS_LINUX
    // Both report size 0, but reading /proc/self/mem at offset 0 fails.
    write_file(dir.file("empty"), {});
    VerificationResult r =
        verify_transferred_file("/proc/self/mem", dir.file("empty"), VERIFY_SHA256);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.text, QStringLiteral("SHA-256-tarkistus epäonnistui: Levyn luku- tai "
                                     "kirjoitusvirhe (Input/output error)"));
#endif
}

#ifndef Q_OS_WIN
// std::filesystem's clock ends in 2262; a wrong camera clock does not.
TEST(VerifyTransferredFile, ComparesTimesAfter2262) {
    TempFolder dir;
    write_file(dir.file("a.jpg"), "0123456789");
    write_file(dir.file("b.jpg"), "0123456789");
    // utimensat takes raw seconds and nanoseconds for access and modification time, so it is not
    // bound by the range of file_time_type.
    const auto set_year_2300 = [](const QString& path, long nanoseconds) {
        const timespec times[2] = {{10'413'792'000, nanoseconds}, {10'413'792'000, nanoseconds}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    ASSERT_TRUE(set_year_2300(dir.file("a.jpg"), 0));
    // Half a second apart, well inside the 2.1 s tolerance from the first test.
    ASSERT_TRUE(set_year_2300(dir.file("b.jpg"), 500'000'000));
    struct stat info {};
    ::stat(QFile::encodeName(dir.file("a.jpg")).constData(), &info);
    // Reading st_mtim back finds file systems that cannot store this time, and the test skips
    // instead of failing.
    if (info.st_mtim.tv_sec != 10'413'792'000)
        GTEST_SKIP() << "the file system cannot keep the year 2300";
    VerificationResult r =
        verify_transferred_file(dir.file("a.jpg"), dir.file("b.jpg"), VERIFY_SIZE_MTIME);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.text, VERIFY_SIZE_MTIME_MATCH);

    // A copy with today's time is not the same file's copy.
    write_file(dir.file("c.jpg"), "0123456789");
    // The gap here is centuries wide, so the comparison has to keep it as a gap rather than
    // letting both times end up equal.
    r = verify_transferred_file(dir.file("a.jpg"), dir.file("c.jpg"), VERIFY_SIZE_MTIME);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.text, VERIFY_MTIME_DIFFERS);
}
#endif

}  // namespace
}  // namespace arkistomo
