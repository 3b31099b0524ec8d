#pragma once
// Running a piece of a test without the power to read every file.
//
// The tests may run as root, and root reads folders whose permissions
// forbid it; a test of an unreadable folder then proves nothing. This runs
// the work in a child process as the user "nobody" instead.

#include <QStringList>
#include <functional>
#include <optional>

namespace arkistomo::test {

/// Runs `work` where file permissions hold (in a child process as "nobody"
/// when the tests run as root, else in place) and gives its result; nothing
/// when the child could not drop its rights or failed. Everything the work
/// touches must be readable (or unreadable) for "nobody".
std::optional<QStringList> run_unprivileged(const std::function<QStringList()>& work);

}  // namespace arkistomo::test
