#pragma once
// The operating system's error texts come in the system's own language,
// which on most machines is English. A user reads a Finnish reason first,
// with the system's own words after it so that nothing is lost for support.

#include <QString>
#include <system_error>

namespace arkistomo {

/// "{Finnish reason} ({system text})" for the common causes (not found,
/// access denied, no space, read-only, name too long, already exists, I/O
/// error, device not ready, network path not found, file in use); the
/// system text alone for any other.
QString os_error_text(const std::error_code& error);

/// The Finnish reason alone; empty when the cause is not one of those.
QString finnish_os_reason(const std::error_code& error);

}  // namespace arkistomo
