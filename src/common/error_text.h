#pragma once

#include <QString>
#include <QDir>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/os_error_text.h"

namespace arkistomo {

/// The text of a failure for the user: a Finnish reason with the operating
/// system's own message for a system error, otherwise the exception's text.
inline QString error_text(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return os_error_text(system->code());
    return QString::fromUtf8(error.what());
}

/// The text of a failed step of a whole run: "{path}: {reason}" when the
/// failure names the file it concerns, otherwise as error_text.
inline QString error_text_naming_file(const std::exception& error) {
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        if (!fs->path1().empty())
            return QDir::toNativeSeparators(QString::fromStdString(fs->path1().string())) +
                   QStringLiteral(": ") + error_text(error);
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // what() is "{what_arg}: {message}" when the thrower named a file.
        const std::string what = system->what();
        const std::string tail = ": " + system->code().message();
        if (what.size() > tail.size() && what.compare(what.size() - tail.size(), tail.size(), tail) == 0)
            return QString::fromStdString(what.substr(0, what.size() - tail.size())) +
                   QStringLiteral(": ") + error_text(error);
    }
    return error_text(error);
}

}  // namespace arkistomo
