#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/destination_checks.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace arkistomo {
namespace {

// The write test of a destination not yet made runs in its parent, which no
// later run cleans: no name may appear there at any moment, or a kill at
// that moment leaves a file of ours in the user's folder.
TEST(WriteTest, NoFileNameAppearsWhileAFolderIsTested) {
#ifndef __linux__
    GTEST_SKIP() << "watched with inotify";
#else
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(parent.path()).constData(), IN_CREATE | IN_MOVED_TO), 0);

    const WriteTest test = can_write_to(QDir(parent.path()).filePath("Kuva-arkisto"));

    EXPECT_TRUE(test.ok) << test.reason.toStdString();
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a name was made in the folder";
    ::close(watch);
    EXPECT_TRUE(QDir(parent.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
#endif
}

}  // namespace
}  // namespace arkistomo
