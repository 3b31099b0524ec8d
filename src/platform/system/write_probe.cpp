/*
 * Tests whether a folder can take a new file without leaving one behind. On Windows it uses a
 * hidden temporary file opened to be deleted on close, and on Linux an unnamed O_TMPFILE file in
 * the folder. On any other system it always reports false.
 */
#include "platform/system/write_probe.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace arkistomo::sys {

bool write_self_removing_probe(const std::filesystem::path& folder, const std::filesystem::path& name) {
#if defined(_WIN32)
    // Deleted when its last handle closes, which the system does for a
    // killed process too.
    const HANDLE file = CreateFileW((folder / name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, "test", 4, &written, nullptr) && written == 4;
    return CloseHandle(file) && ok;
#elif defined(__linux__)
    (void)name;
    int fd;
    do {
        // EINTR means a signal cut the open short, so it is retried. Any other failure gives
        // false, including a filesystem that does not support O_TMPFILE.
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool written = ::write(fd, "test", 4) == 4;
    return ::close(fd) == 0 && written;
#else
    (void)folder, (void)name;
    return false;
#endif
}

}  // namespace arkistomo::sys
