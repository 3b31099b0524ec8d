/*
 * Windows-only helpers around the shell and the system's message table. open_with_shell runs the
 * shell's "open" verb on a target, and windows_error_text turns an error code into trimmed text.
 */
#ifdef _WIN32

#include "platform/system/shell_open.h"

#include "platform/system/native_file.h"

#include "platform/system/windows_api.h"
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>

namespace arkistomo::sys {

std::error_code open_with_shell(const std::wstring& target) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // SEE_MASK_FLAG_NO_UI keeps the shell from showing its own error dialog, so failure comes back
    // only through GetLastError.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return {};
    return last_error();
}

std::wstring windows_error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which must then be freed
    // with LocalFree. A length of 0 means the system has no text for the code.
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    // System messages end in a line break, which is stripped here together with any trailing
    // spaces.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text.empty() ? L"Windows-virhe " + std::to_wstring(code) : text;
}

}  // namespace arkistomo::sys

#endif
