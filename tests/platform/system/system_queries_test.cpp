/*
 * Checks the system layer's queries against real files, folders and environment variables, with
 * each test building what it needs in its own temporary folder. Expectations that differ by
 * platform sit behind _WIN32, so each platform runs its own cases against the same functions.
 * ScopedEnvironment and set_modified_seconds set up state that the functions under test then read:
 * environment variables for settings_root and find_program, and raw modification times for
 * stat_file. Results come back either as error codes, where a false code means success, or as
 * empty paths and strings when nothing applies.
 */
#include "platform/system/drive_info.h"
#include "platform/system/file_lock.h"
#include "platform/system/file_stat.h"
#include "platform/system/path_case.h"
#include "platform/system/search_path.h"
#include "platform/system/user_folders.h"
#ifdef _WIN32
#include "platform/system/shell_open.h"
#include "platform/system/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <optional>

#include "temp_folder.h"

namespace arkistomo::sys {
namespace {

using testing::TempFolder;
using testing::write_text;

#ifdef _WIN32
// Wraps a literal in the character type of NativeText, wide on Windows and narrow elsewhere, so
// the shared cases below can pass literals straight to functions that take native text.
#define NATIVE(text) L##text
#else
#define NATIVE(text) text
#endif

/// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is copied out at once because a pointer returned by getenv may no longer be
    // valid after the variable is set again. If the variable was absent, old_ stays empty, and the
    // destructor then removes the variable instead of leaving it set to an empty string.
    ScopedEnvironment(const NativeText& name, const std::optional<NativeText>& value) : name_(name) {
        if (const auto* old = read(name)) old_ = NativeText(old);
        set(name, value);
    }
    // Restores the value saved at construction. When scopes are nested, destruction runs in
    // reverse order, so each variable gets back the value it had before its own scope began.
    ~ScopedEnvironment() { set(name_, old_); }

private:
#ifdef _WIN32
    static const wchar_t* read(const NativeText& name) { return _wgetenv(name.c_str()); }
    // With nothing after the equals sign, _wputenv removes the variable, so an absent value is
    // written as NAME=.
    static void set(const NativeText& name, const std::optional<NativeText>& value) {
        _wputenv((name + L"=" + value.value_or(L"")).c_str());
    }
#else
    static const char* read(const NativeText& name) { return std::getenv(name.c_str()); }
    static void set(const NativeText& name, const std::optional<NativeText>& value) {
        // The final argument 1 makes setenv overwrite any existing value, and an absent value
        // removes the variable with unsetenv.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
#endif
    NativeText name_;
    // Empty when the variable did not exist before the scope began.
    std::optional<NativeText> old_;
};

/// Sets a file's modification time, in seconds since 1970, the system's own way.
void set_modified_seconds(const std::filesystem::path& path, std::int64_t seconds) {
#ifdef _WIN32
    // FILETIME counts 100-nanosecond ticks from 1601, so the seconds are multiplied by 10 000 000
    // and the fixed span from 1601 to 1970 is added. For example, 1 700 000 000 s becomes 17 000
    // 000 000 000 000 ticks plus that offset.
    const std::int64_t ticks = seconds * 10'000'000 + 116'444'736'000'000'000LL;
    // FILETIME stores the 64-bit count as a low and a high 32-bit half, so the count is split with
    // a mask and a 32-bit shift.
    FILETIME time{static_cast<DWORD>(ticks & 0xffffffff), static_cast<DWORD>(ticks >> 32)};
    // FILE_WRITE_ATTRIBUTES is enough access for SetFileTime. The file must already exist, so a
    // missing file fails the assertion below instead of creating an empty one.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Null creation and access times leave those fields untouched, so only the last-write time
    // changes.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
#else
    // The access time and the modification time both get the same whole second with zero
    // nanoseconds.
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    // Flag 0 makes utimensat follow a symbolic link, and AT_FDCWD only matters for relative paths,
    // which the temporary folder never produces.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

// The file holds the five bytes of "12345", and both timestamps must come back exactly in
// microseconds.
TEST(SystemFileStat, GivesSizeAndTimeAlsoBeyond2262) {
    TempFolder folder;
    const auto file = folder / "kuva.jpg";
    write_text(file, "12345");
    // 1 700 000 000 s is 2023 and 10 000 000 000 s is 2286, beyond the
    // end of 64-bit nanoseconds but within what ext4 and NTFS store.
    for (const std::int64_t seconds : {std::int64_t{1'700'000'000}, std::int64_t{10'000'000'000}}) {
        set_modified_seconds(file, seconds);
        FileStat stat;
        const std::error_code error = stat_file(file, stat);
        ASSERT_FALSE(error) << seconds << ": " << error.message();
        EXPECT_EQ(stat.size_bytes, 5);
        // The seconds are scaled to microseconds: 10 000 000 000 s becomes 10 000 000 000 000 000
        // µs, which still fits comfortably in an int64.
        EXPECT_EQ(stat.modified_us, seconds * 1'000'000);
    }
    FileStat stat;
    // A file that does not exist must produce a non-empty error code.
    EXPECT_TRUE(stat_file(folder / "puuttuu.jpg", stat));
}

TEST(SystemDriveInfo, WindowsRootsOfPaths) {
    // In the cases below, the root keeps the drive letter's case and turns forward slashes into
    // backslashes. A bare "E:" still gets a backslash. A server path needs both a server name and
    // a share name. An incomplete server path, a digit used as a drive letter, a POSIX path and an
    // empty string all give an empty root.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\Kuvat\\a.jpg", L"C:\\"},
        {L"d:/Kuvat", L"d:\\"},
        {L"E:", L"E:\\"},
        {L"\\\\palvelin\\jako\\Kuvat", L"\\\\palvelin\\jako\\"},
        {L"//palvelin/jako", L"\\\\palvelin\\jako\\"},
        {L"\\\\palvelin", L""},
        {L"\\\\palvelin\\", L""},
        {L"\\\\\\jako", L""},
        {L"/home/kuvat", L""},
        {L"1:\\x", L""},
        {L"", L""},
    };
    // The failure message narrows each wide character to one byte, which is enough for these
    // ASCII-only cases.
    for (const auto& [path, root] : cases) EXPECT_EQ(windows_drive_root(path), root) << std::string(path.begin(), path.end());
}

TEST(SystemDriveInfo, KindAndFreeSpaceOfTheTemporaryFolder) {
    TempFolder folder;
    std::uint64_t bytes = 0;
    // free_space reports success as a false error code and writes the free byte count into bytes.
    ASSERT_FALSE(free_space(folder.path(), bytes));
    EXPECT_GT(bytes, 0u);
    // A path whose folders do not exist must produce an error.
    EXPECT_TRUE(free_space(folder / "puuttuu" / "kansio", bytes));
#ifdef _WIN32
    // On Windows the system folder's drive must count as fixed, while a path without any root is
    // unknown.
    EXPECT_EQ(drive_kind(L"C:\\Windows"), DriveKind::fixed);
    EXPECT_EQ(drive_kind(L"kansio\\ilman\\juurta"), DriveKind::unknown);
#else
    // Outside Windows, the temporary folder's drive is reported as unknown.
    EXPECT_EQ(drive_kind(folder.path()), DriveKind::unknown);
#endif
}

TEST(SystemUserFolders, SettingsRootComesFromTheEnvironment) {
#ifdef _WIN32
    {
        ScopedEnvironment appdata(L"APPDATA", L"C:\\Users\\testi\\AppData\\Roaming");
        // With APPDATA set, settings_root returns it as it stands.
        EXPECT_EQ(settings_root(), std::filesystem::path(L"C:\\Users\\testi\\AppData\\Roaming"));
    }
    // The inner scope has already put APPDATA back. Removing it here means settings_root must fall
    // back to USERPROFILE and build AppData\Roaming beneath it.
    ScopedEnvironment appdata(L"APPDATA", std::nullopt);
    ScopedEnvironment profile(L"USERPROFILE", L"C:\\Users\\testi");
    EXPECT_EQ(settings_root(), std::filesystem::path(L"C:\\Users\\testi\\AppData\\Roaming"));
#else
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/asetukset");
        // With XDG_CONFIG_HOME set, settings_root returns it as it stands.
        EXPECT_EQ(settings_root(), std::filesystem::path("/tmp/asetukset"));
    }
    // With XDG_CONFIG_HOME removed, the root falls back to .config under HOME.
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnvironment home("HOME", "/home/testi");
    EXPECT_EQ(settings_root(), std::filesystem::path("/home/testi/.config"));
#endif
}

TEST(SystemSearchPath, FindsOnlyPrograms) {
    TempFolder folder;
    const auto first = folder / "eka";
    const auto second = folder / "toka";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
#ifdef _WIN32
    // A .bat would run through cmd.exe, which reads our arguments as commands.
    write_text(first / "ffprobe.bat", "@echo off");
    // The .bat and .cmd files sit in the first folder, and the real program sits in the later one.
    write_text(first / "ffprobe.cmd", "@echo off");
    write_text(second / "ffprobe.exe", "MZ");
    // The second entry is wrapped in double quotes, which the search must strip before it joins
    // folder and name.
    const NativeText path = first.native() + L";\"" + second.native() + L"\"";
    // .BAT and .CMD are listed first in the extension list, yet the .exe in the later folder is
    // the one returned, so scripts are passed over even when they come earlier.
    EXPECT_EQ(find_program_in(path, L"ffprobe", L".BAT;.CMD;.EXE"), second / L"ffprobe.exe");
    // When only script extensions are allowed, nothing is found.
    EXPECT_EQ(find_program_in(path, L"ffprobe", L".BAT;.CMD"), std::filesystem::path());
    write_text(first / "ffprobe.com", "MZ");
    // With an empty extension list, the .com file in the first folder is found.
    EXPECT_EQ(find_program_in(path, L"ffprobe", L""), first / L"ffprobe.com");
    // The relative entry eka gives nothing here, and the search moves on to the absolute second
    // folder.
    EXPECT_EQ(find_program_in(L"eka;" + second.native(), L"ffprobe", L".EXE"), second / L"ffprobe.exe");
#else
    write_text(first / "ffprobe", "#!/bin/sh\n");  // not executable
    write_text(second / "ffprobe", "#!/bin/sh\n");
    // Only this copy gets the owner-execute bit.
    std::filesystem::permissions(second / "ffprobe", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_directories(second / "kansio");
    // Folders carry search permission but are not programs, so a folder named like the program
    // must never be returned.
    std::filesystem::create_directories(first / "kansio");
    const NativeText path = first.native() + ":" + second.native();
    // The search skips the non-executable file in the first folder and finds the executable one in
    // the second.
    EXPECT_EQ(find_program_in(path, "ffprobe", ""), second / "ffprobe");
    EXPECT_EQ(find_program_in(path, "kansio", ""), std::filesystem::path());
    // The entries here are a relative name, an empty entry and the first folder, which holds only
    // the non-executable file, so no entry qualifies.
    EXPECT_EQ(find_program_in("toka::" + first.native(), "ffprobe", ""), std::filesystem::path());
#endif
    // An empty search path finds nothing.
    EXPECT_EQ(find_program_in(NATIVE(""), NATIVE("ffprobe"), NATIVE("")), std::filesystem::path());
    // find_program reads PATH itself. Setting PATH to the second folder alone makes the executable
    // there findable.
    ScopedEnvironment search_path(NATIVE("PATH"), second.native());
    EXPECT_FALSE(find_program(NATIVE("ffprobe")).empty());
}

TEST(SystemPathCase, NamesCompareAsTheFileSystemCompares) {
#ifdef _WIN32
    EXPECT_EQ(path_case_key(u"C:\\Kuvat\\kuva.JPG"), path_case_key(u"c:\\KUVAT\\KUVA.jpg"));
    // Case matching goes beyond ASCII: Ä and ä, and Ö and ö, give the same key.
    EXPECT_EQ(path_case_key(u"Äiti ja Öljy"), path_case_key(u"äiti JA öljy"));
    // NTFS keeps these two apart; full case folding would join them.
    EXPECT_NE(path_case_key(u"straße"), path_case_key(u"STRASSE"));
    // Each UTF-16 unit is mapped on its own, which keeps the surrogate pair intact and the length
    // unchanged: two units for the emoji plus one for the letter.
    EXPECT_EQ(path_case_key(u"😀a").size(), std::u16string(u"😀A").size());
#else
    // Outside Windows, names are case-sensitive and the key is simply the name unchanged.
    EXPECT_NE(path_case_key(u"kuva.JPG"), path_case_key(u"kuva.jpg"));
    EXPECT_EQ(path_case_key(u"kuva.JPG"), u"kuva.JPG");
#endif
    // An empty name gives an empty key.
    EXPECT_EQ(path_case_key(u""), u"");
}

TEST(SystemFileLock, OneHolderAtATimeAndFreeAfterRelease) {
    TempFolder folder;
    const auto path = folder / ".arkistomo.lukko";
    {
        // first holds the lock for the whole inner scope, so the second attempt meets a lock that
        // is already taken.
        FileLock::Attempt first = FileLock::try_lock(path);
        ASSERT_TRUE(first.lock) << first.error.message();
        FileLock::Attempt second = FileLock::try_lock(path);
        EXPECT_FALSE(second.lock);
        // busy marks a lock held by another holder. It is not an error, so error stays empty.
        EXPECT_TRUE(second.busy);
        EXPECT_FALSE(second.error);
    }
    // Leaving the scope destroyed both attempts, which freed the lock for a new holder.
    FileLock::Attempt again = FileLock::try_lock(path);
    EXPECT_TRUE(again.lock);
    // A folder that does not exist gives an error and not busy, so callers can tell a failure
    // apart from contention.
    FileLock::Attempt nowhere = FileLock::try_lock(folder / "puuttuu" / "lukko");
    EXPECT_FALSE(nowhere.lock);
    EXPECT_FALSE(nowhere.busy);
    EXPECT_TRUE(nowhere.error);
}

#ifdef _WIN32
TEST(SystemShellOpen, AMissingFileIsRefusedWithTheSystemsReason) {
    TempFolder folder;
    // Opening a file that is not there must fail with an error code.
    const std::error_code error = open_with_shell((folder / L"puuttuu.jpg").native());
    ASSERT_TRUE(error);
    // The error's value is a Windows error code, and the text function must find a message for it.
    EXPECT_FALSE(windows_error_text(static_cast<unsigned long>(error.value())).empty());
    // A known code gets the system's message instead of the fallback text.
    EXPECT_NE(windows_error_text(ERROR_FILE_NOT_FOUND), L"Windows-virhe 2");
    // A code with no system message falls back to the fixed prefix followed by the code in
    // decimal, where 0x2000FFFF is 536936447.
    EXPECT_EQ(windows_error_text(0x2000FFFFul), L"Windows-virhe 536936447");
}
#endif

}  // namespace
}  // namespace arkistomo::sys
