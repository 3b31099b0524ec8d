#include "platform/system/durable_io.h"

#include "platform/system/native_file.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace arkistomo::sys {

std::error_code write_file_durably(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    NativeFile file = NativeFile::open(path, NativeFile::Mode::write_truncate, error);
    if (error) return error;
    if ((error = file.write_all(bytes))) return error;
    if ((error = file.flush())) return error;
    return file.close();
}

std::error_code flush_file(const std::filesystem::path& path) {
    std::error_code error;
    NativeFile file = NativeFile::open(path, NativeFile::Mode::flush, error);
    if (error) return error;
    return file.flush();
}

std::error_code read_file_shared(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    NativeFile file = NativeFile::open(path, NativeFile::Mode::read, error);
    if (error) return error;
    bytes.clear();
    return file.read_to_end(bytes);
}

#ifdef _WIN32

std::error_code flush_folder(const std::filesystem::path&) { return {}; }

std::error_code flush_files_and_names(const std::vector<std::filesystem::path>& files,
                                      std::filesystem::path& failed) {
    // Renames are written through; the content needs a flush per file.
    for (const auto& file : files) {
        if (const std::error_code error = flush_file(file)) {
            failed = file;
            return error;
        }
    }
    return {};
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to rename over a file that someone has open, even when
    // they opened it to allow deleting: a window reading the run state to
    // refresh its buttons would fail the run's save. Such readers hold the
    // file for milliseconds, so the replace waits for them (up to about two
    // seconds) instead of failing at once.
    constexpr int ATTEMPTS = 40;
    constexpr DWORD PAUSE_MS = 50;
    for (int attempt = 1;; ++attempt) {
        // MOVEFILE_WRITE_THROUGH returns only after the move is on the disk.
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == ATTEMPTS)
            return {static_cast<int>(code), std::system_category()};
        Sleep(PAUSE_MS);
    }
}

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                                  bool write_through) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target fails the move.
    if (MoveFileExW(from.c_str(), to.c_str(), write_through ? MOVEFILE_WRITE_THROUGH : 0)) return {};
    return last_error();
}

std::error_code remove_file(const std::filesystem::path& path) {
    return DeleteFileW(path.c_str()) ? std::error_code() : last_error();
}

bool is_cross_volume_error(const std::error_code& error) {
    return error.category() == std::system_category() && error.value() == ERROR_NOT_SAME_DEVICE;
}

#else

std::error_code flush_folder(const std::filesystem::path& folder) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_error();
    const std::error_code error = flush_descriptor(fd);
    ::close(fd);
    return error;
}

#ifdef __linux__

std::error_code flush_files_and_names(const std::vector<std::filesystem::path>& files,
                                      std::filesystem::path& failed) {
    // One syncfs per file system writes out and commits everything at once;
    // a flush per file would each wait for a commit of its own. Linux
    // reports write-back errors through syncfs since 5.8.
    std::map<dev_t, std::filesystem::path> file_systems;
    for (const auto& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            failed = file;
            return last_error();
        }
        file_systems.emplace(st.st_dev, file);
    }
    for (const auto& [device, file] : file_systems) {
        std::error_code error;
        NativeFile handle = NativeFile::open(file, NativeFile::Mode::read, error);
        if (!error && ::syncfs(handle.native()) != 0) error = last_error();
        if (error) {
            failed = file;
            return error;
        }
    }
    return {};
}

#else

std::error_code flush_files_and_names(const std::vector<std::filesystem::path>& files,
                                      std::filesystem::path& failed) {
    std::set<std::filesystem::path> folders;
    for (const auto& file : files) {
        if (const std::error_code error = flush_file(file)) {
            failed = file;
            return error;
        }
        folders.insert(std::filesystem::absolute(file).parent_path());
    }
    for (const auto& folder : folders) {
        if (const std::error_code error = flush_folder(folder)) {
            failed = folder;
            return error;
        }
    }
    return {};
}

#endif

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return flush_folder(std::filesystem::absolute(to).parent_path());
}

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                                  bool) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
#endif
    // A hard link fails when the name exists; file systems without
    // renameat2 support still get the no-replace promise.
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    ::unlink(from.c_str());
    return {};
}

std::error_code remove_file(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : last_error();
}

bool is_cross_volume_error(const std::error_code& error) { return error == std::errc::cross_device_link; }

#endif

}  // namespace arkistomo::sys
