/*
 * Each TempFolder owns one uniquely named folder under the system temporary directory from
 * construction to destruction. write_text and read_text move file contents in binary mode, so no
 * newline translation alters them.
 */
#pragma once
// A fresh folder for one test, deleted afterwards. Plain C++ so that the
// system layer's tests also build with mingw-w64 and run under wine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace arkistomo::sys::testing {

class TempFolder {
public:
    TempFolder() {
        // The process-wide counter, combined with the steady clock count, keeps apart two folders
        // created within the same clock tick.
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("arkistomo-system-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Errors are swallowed so the destructor never throws, and a folder that cannot be removed
        // is simply left behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that exactly one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads it.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace arkistomo::sys::testing
