#pragma once

#include <QString>
#include <exception>
#include <system_error>

namespace arkistomo {

/// The text of a failure for the user: the operating system's own message
/// for a system error, otherwise the exception's text.
inline QString error_text(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return QString::fromLocal8Bit(system->code().message().c_str());
    return QString::fromUtf8(error.what());
}

}  // namespace arkistomo
