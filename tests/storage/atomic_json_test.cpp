#include "storage/atomic_json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <string>
#include <system_error>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/durable_file.h"
#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using json = nlohmann::ordered_json;

QByteArray read_all(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(AtomicJsonWrite, KeepsKeyOrderIndentsByTwoAndWritesNonAsciiAsIs) {
    TempFolder dir;
    json value = json::object();
    value["zeta"] = "Päivämäärä";
    value["alpha"] = json::array({1, nullptr, true});
    value["empty"] = json::object();
    const QString path = dir.file("deep/er/state.json");  // parents are made
    QDir(dir.path()).rmpath("deep/er");
    atomic_json_write(path, value);
    EXPECT_EQ(
        QString::fromUtf8(read_all(path)),
        QString::fromUtf8("{\n  \"zeta\": \"Päivämäärä\",\n  \"alpha\": [\n    1,\n    null,\n"
                          "    true\n  ],\n  \"empty\": {}\n}"));
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
}

TEST(AtomicJsonWrite, ReplacesTheOldFileAndOverwritesALeftoverTemporary) {
    TempFolder dir;
    const QString path = dir.file("state.json");
    test::write_file(path, "{\"old\": 1}");
    // An earlier crash left a longer temporary behind; none of it may survive.
    test::write_file(path + ".tmp", QByteArray(4096, 'x'));
    atomic_json_write(path, json{{"new", 2}});
    EXPECT_EQ(read_all(path), "{\n  \"new\": 2\n}");
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
}

TEST(AtomicJsonWrite, FailuresReachTheCallerAndLeaveTheOldFile) {
    TempFolder dir;
    test::write_file(dir.file("plain"), "x");
    EXPECT_THROW(atomic_json_write(dir.file("plain") + "/state.json", json::object()),
                 std::system_error);
    // The target is a folder: the rename fails, the folder stays.
    QDir(dir.path()).mkdir("taken.json");
    EXPECT_THROW(atomic_json_write(dir.file("taken.json"), json::object()), std::system_error);
    EXPECT_TRUE(QFileInfo(dir.file("taken.json")).isDir());
}

// A disk that fills up (ENOSPC) or fails (EIO) in the middle of the write,
// or a rename that cannot be made: the caller hears of it, the old file
// stays, and no ".tmp" of ours is left behind. The write fails in a child
// process whose file size limit stops write() the way a full disk does.
TEST(AtomicJsonWrite, AFailedWriteOrRenameLeavesNoTemporary) {
    struct Failure {
        const char* label;
        std::function<void(const QString& path)> prepare;  // in this process
        std::function<void(const QString& path)> write;    // in the child
    };
    const Failure failures[] = {
        {"write cut short", [](const QString& path) { test::write_file(path, "{\"old\": 1}"); },
         [](const QString& path) {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &limit);
             atomic_text_write(path, std::string(64 * 1024, 'x'));
         }},
        {"rename refused", [](const QString& path) { QDir().mkpath(path + "/taken"); },  // a folder in its place
         [](const QString& path) { atomic_text_write(path, "{}"); }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.label);
        TempFolder dir;
        const QString path = dir.file("state.json");
        failure.prepare(path);
        const QByteArray before = read_all(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                failure.write(path);
            } catch (const std::system_error&) {
                ::_exit(0);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(1);  // the failure was not reported
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure reaches the caller as a system error";
        EXPECT_EQ(read_all(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
    }
}

TEST(DurableFile, PrimitivesReportSystemErrors) {
    TempFolder dir;
    write_file_durably(dir.file("a"), "abc");
    EXPECT_EQ(read_all(dir.file("a")), "abc");
    flush_file_to_disk(dir.file("a"));
    replace_file_durably(dir.file("a"), dir.file("b"));
    EXPECT_EQ(read_all(dir.file("b")), "abc");
    EXPECT_FALSE(QFileInfo::exists(dir.file("a")));
    try {
        flush_file_to_disk(dir.file("a"));
        ADD_FAILURE() << "a missing file cannot be flushed";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_THROW(replace_file_durably(dir.file("a"), dir.file("c")), std::system_error);
    EXPECT_EQ(read_file_shared(dir.file("b")), QByteArray("abc"));
    EXPECT_FALSE(read_file_shared(dir.file("a")));
    EXPECT_FALSE(read_file_shared(dir.path()));
    EXPECT_THROW(write_file_durably(dir.path() + "/no/such/file", "x"), std::system_error);
}

}  // namespace
}  // namespace arkistomo
