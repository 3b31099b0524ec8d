/*
 * Runs a test's work in place, or, when the process is root, in a forked child that switches to
 * uid and gid 65534 so that file permissions apply. The child returns its list through a pipe as
 * UTF-8 joined by NUL characters, and the parent accepts it only after a clean exit.
 */
#include "support/unprivileged.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_WIN

namespace arkistomo::test {

// Windows has no root that ignores permissions in this way.
std::optional<QStringList> run_unprivileged(const std::function<QStringList()>& work) {
    return work();
}

}  // namespace arkistomo::test

#else

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arkistomo::test {

namespace {

constexpr uid_t NOBODY = 65534;

[[noreturn]] void child_main(int out, const std::function<QStringList()>& work) {
    // Groups are dropped before the uid, because after setuid the process can no longer change
    // them. Exit code 2 marks a failed drop.
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(2);
    const QByteArray bytes = work().join(QChar(u'\0')).toUtf8();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(out, bytes.constData() + written, bytes.size() - written);
        // A write may be partial, so the loop resumes where the last write stopped. An error exits
        // with code 3.
        if (n <= 0) ::_exit(3);
        written += n;
    }
    ::_exit(0);  // no test-framework shutdown in the child
}

}  // namespace

std::optional<QStringList> run_unprivileged(const std::function<QStringList()>& work) {
    if (::geteuid() != 0) return work();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipe_ends[0]);
        child_main(pipe_ends[1], work);
    }
    ::close(pipe_ends[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // No bytes becomes an empty list. A list holding one empty string would also send no bytes, so
    // it comes back empty too.
    if (bytes.isEmpty()) return QStringList();
    return QString::fromUtf8(bytes).split(QChar(u'\0'));
}

}  // namespace arkistomo::test

#endif
