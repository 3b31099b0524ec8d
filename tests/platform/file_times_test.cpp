/*
 * Checks stat_file and file_modified_local. The first test reads a size and checks that a failure
 * message joins a fixed Finnish prefix with the system's own text for the error code in
 * parentheses; an empty path fails too. The second test, which does not run on Windows, sets a
 * file's modification time with utimensat to noon UTC on New Year's Day across years outside what
 * std::filesystem's clock holds. It then checks the local date and the microsecond value.
 */
#include "platform/file_times.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>
#include <system_error>

#include "support/fixtures.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace arkistomo {
namespace {

using test::TempFolder;

TEST(StatFile, GivesSizeOrTheSystemsReason) {
    TempFolder dir;
    test::write_file(dir.file("a.jpg"), "12345");
    const std::optional<FileStat> stat = stat_file(dir.file("a.jpg"));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->size_bytes, 5);
    QString error;
    EXPECT_FALSE(stat_file(dir.file("puuttuu.jpg"), &error));
    EXPECT_EQ(error, QString::fromUtf8("Tiedostoa tai kansiota ei löydy (") +
                         QString::fromStdString(
                             std::make_error_code(std::errc::no_such_file_or_directory).message()) +
                         ")");
    EXPECT_FALSE(stat_file(QString(), &error));
}

#ifndef Q_OS_WIN

// Seconds since 1970 of midnight UTC on the first of January of the year.
std::int64_t new_year_utc(int year) {
    // Treats the parts as UTC and divides microseconds by 1'000'000, giving whole seconds;
    // from_parts is dereferenced unchecked.
    return LocalDateTime::from_parts(year, 1, 1)->epoch_us() / 1'000'000;
}

TEST(FileModifiedLocal, ReadsTimesBeyondWhatStdFilesystemHolds) {
    TempFolder dir;
    const QString path = dir.file("aikamatkaaja.jpg");
    test::write_file(path, "x");
    // 1960 gives negative seconds, and 2262 and 2263 straddle the end of a signed 64-bit
    // nanosecond count from 1970.
    for (const int year : {1960, 1970, 2024, 2262, 2263, 2300, 2400}) {
        // Element 0 is the access time and element 1 the modification time. The fraction of
        // 250'000'000 ns should come back as 250'000 µs.
        const timespec times[2] = {{new_year_utc(year) + 12 * 3600, 250'000'000},
                                   {new_year_utc(year) + 12 * 3600, 250'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << year;
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // A file system that clamps or rejects the time ends the test instead of failing it.
        if (info.st_mtim.tv_sec != times[1].tv_sec)
            GTEST_SKIP() << "the file system cannot keep " << year;
        const std::optional<LocalDateTime> local = file_modified_local(path);
        ASSERT_TRUE(local) << year;
        // Noon UTC is the same day in every time zone.
        EXPECT_EQ(local->year(), year);
        EXPECT_EQ(local->month(), 1);
        EXPECT_EQ(local->day(), 1);
        EXPECT_EQ(local->microsecond(), 250'000) << year;
        // Exact microseconds: for 1970 this is 12 * 3600 * 1'000'000 + 250'000 = 43'200'250'000.
        EXPECT_EQ(stat_file(path)->modified_us,
                  (new_year_utc(year) + 12 * 3600) * 1'000'000 + 250'000);
    }
}

#endif

}  // namespace
}  // namespace arkistomo
