/*
 * Searches the folders of a PATH-style list for a program. split_list cuts the list at the
 * platform's separator. find_program_in skips empty and relative folders and tries each allowed
 * ending in each folder, in order. is_program decides whether a candidate counts. find_program
 * supplies the process's PATH and PATHEXT.
 */
#include "platform/system/search_path.h"

#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace arkistomo::sys {
namespace {

#ifdef _WIN32
constexpr wchar_t LIST_SEPARATOR = L';';
#else
constexpr char LIST_SEPARATOR = ':';
#endif

std::vector<NativeText> split_list(const NativeText& list) {
    std::vector<NativeText> parts;
    size_t start = 0;
    // The <= keeps a trailing empty entry. "a:" yields "a" and "", and an empty list yields one
    // empty entry; find_program_in skips empty ones.
    while (start <= list.size()) {
        size_t end = list.find(LIST_SEPARATOR, start);
        if (end == NativeText::npos) end = list.size();
        NativeText part = list.substr(start, end - start);
#ifdef _WIN32
        // PATH entries may be quoted ("C:\Program Files\FFmpeg\bin").
        if (part.size() >= 2 && part.front() == L'"' && part.back() == L'"')
            part = part.substr(1, part.size() - 2);
#endif
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

#ifdef _WIN32

std::vector<NativeText> program_extensions(const NativeText& extensions) {
    std::vector<NativeText> kept;
    // An empty PATHEXT falls back to .COM;.EXE. Endings are lowercased before comparing, so
    // ".COM;.EXE;.BAT;.CMD" keeps ".com" and ".exe" in that order.
    for (NativeText extension : split_list(extensions.empty() ? NativeText(L".COM;.EXE") : extensions)) {
        for (wchar_t& c : extension)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (extension == L".com" || extension == L".exe") kept.push_back(extension);
    }
    return kept;
}

bool is_program(const std::filesystem::path& candidate) {
    std::error_code error;
    // On Windows any regular file counts, and a query error simply means "not found".
    return std::filesystem::is_regular_file(candidate, error);
}

#else

bool is_program(const std::filesystem::path& candidate) {
    std::error_code error;
    // access(X_OK) checks execute permission for the process's real user.
    return std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0;
}

#endif

}  // namespace

std::filesystem::path find_program_in(const NativeText& search_path, const NativeText& name,
                                      const NativeText& extensions) {
#ifdef _WIN32
    const std::vector<NativeText> endings = program_extensions(extensions);
#else
    (void)extensions;
    // A single empty ending means the name is tried exactly as given.
    const std::vector<NativeText> endings{NativeText()};
#endif
    for (const NativeText& folder : split_list(search_path)) {
        const std::filesystem::path base(folder);
        if (folder.empty() || !base.is_absolute()) continue;
        for (const NativeText& ending : endings) {
            // With folder C:\bin, name ffmpeg and endings .com and .exe, this tries
            // C:\bin\ffmpeg.com and then C:\bin\ffmpeg.exe.
            const std::filesystem::path candidate = base / (name + ending);
            if (is_program(candidate)) return candidate;
        }
    }
    return {};
}

std::filesystem::path find_program(const NativeText& name) {
    return find_program_in(environment_value("PATH"), name, environment_value("PATHEXT"));
}

}  // namespace arkistomo::sys
