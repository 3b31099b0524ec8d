#pragma once
// Opening a file, folder or web address with the program the Windows shell
// has for it. Plain C++; see native_file.h.

#ifdef _WIN32

#include <string>
#include <system_error>

namespace arkistomo::sys {

/// Asks the shell to open the target without showing its own error
/// dialog; the error tells why it could not.
std::error_code open_with_shell(const std::wstring& target);

/// The system's own text for a Windows error code, without the trailing
/// line break; "Windows-virhe N" when the system has none.
std::wstring windows_error_text(unsigned long code);

}  // namespace arkistomo::sys

#endif
