/*
 * Runs the sys layer's durable write, replace, no-replace rename, identity, append, flush, copy
 * and remove functions against real files in a TempFolder. Each returns a value that tests false
 * on success, so ASSERT_FALSE means it worked and EXPECT_TRUE means a failure was reported. The
 * first test follows the order a state file is saved in: write a temporary name durably, then
 * replace the live name in one step and read it back.
 */
#include "platform/system/durable_io.h"
#include "platform/system/file_copy.h"
#include "platform/system/file_stat.h"
#include "platform/system/native_file.h"

#include <chrono>
#include <thread>

#include "temp_folder.h"

namespace arkistomo::sys {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

TEST(SystemDurableIo, WrittenFilesReadBackAndReplaceInOneStep) {
    TempFolder folder;
    const auto state = folder / "tila.json";
    const auto fresh = folder / "tila.json.tmp";
    ASSERT_FALSE(write_file_durably(state, "vanha"));
    // The explicit length 14 keeps the embedded NUL: "uusi" is 4 bytes, the NUL 1, and "sisältö"
    // 9, because ä and ö take two bytes each in UTF-8.
    ASSERT_FALSE(write_file_durably(fresh, std::string("uusi\0sisältö", 14)));

    ASSERT_FALSE(replace_file(fresh, state));

    std::string bytes;
    ASSERT_FALSE(read_file_shared(state, bytes));
    EXPECT_EQ(bytes, std::string("uusi\0sisältö", 14));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    // Reading a missing file reports an error rather than leaving an empty string as success.
    EXPECT_TRUE(read_file_shared(folder / "puuttuu.json", bytes));
}

TEST(SystemDurableIo, AFileBeingReadCanStillBeReplaced) {
    // A window refreshing its buttons reads the run state while the run
    // replaces it; the replace must not fail because of the reader.
    TempFolder folder;
    const auto state = folder / "tila.json";
    write_text(state, "vanha");
    write_text(folder / "uusi.tmp", "uusi");
    std::error_code error;
    // The handle is opened before the replace and read only after a 300 ms sleep, so the replace
    // runs while it is still open.
    NativeFile reader = NativeFile::open(state, NativeFile::Mode::read, error);
    ASSERT_FALSE(error) << error.message();
    std::string seen;
    std::thread slow_reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(reader.read_to_end(seen));
        reader.close();
    });

    EXPECT_FALSE(replace_file(folder / "uusi.tmp", state));
    slow_reader.join();
    EXPECT_EQ(seen, "vanha");  // the reader got the content it opened
    EXPECT_EQ(read_text(state), "uusi");
}

TEST(SystemDurableIo, RenameNeverReplacesAnExistingFile) {
    TempFolder folder;
    write_text(folder / "kopio.tmp", "kopio");
    write_text(folder / "kuva.jpg", "jonkun muun kuva");
    for (const bool write_through : {false, true}) {
        // Both write_through settings must refuse the existing name and leave both files' contents
        // untouched.
        const std::error_code error = rename_no_replace(folder / "kopio.tmp", folder / "kuva.jpg", write_through);
        EXPECT_TRUE(error);
        EXPECT_EQ(read_text(folder / "kuva.jpg"), "jonkun muun kuva");
        EXPECT_EQ(read_text(folder / "kopio.tmp"), "kopio");
    }
    // A free name succeeds, and the source name is gone afterwards.
    EXPECT_FALSE(rename_no_replace(folder / "kopio.tmp", folder / "uusi.jpg", true));
    EXPECT_EQ(read_text(folder / "uusi.jpg"), "kopio");
    EXPECT_FALSE(std::filesystem::exists(folder / "kopio.tmp"));
}

// A move within one volume is a rename, and the moved file is known for the
// same file by its identity: a copy, or a file changed after it was looked
// at, is not.
TEST(SystemDurableIo, ARenameKeepsTheFilesIdentityAndACopyDoesNot) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "kohde");
    write_text(folder / "kuva.jpg", "kuvan tavut");
    FileIdentity before;
    ASSERT_FALSE(identify_file(folder / "kuva.jpg", before));
    EXPECT_EQ(before.stat.size_bytes, 11);
    FileIdentity target_folder;
    ASSERT_FALSE(identify_file(folder / "kohde", target_folder));
    // The target folder's identity has the same volume as the file, which makes the later move a
    // rename on one volume.
    EXPECT_EQ(target_folder.volume, before.volume);

    ASSERT_FALSE(rename_no_replace(folder / "kuva.jpg", folder / "kohde" / "kuva.jpg", true));
    FileIdentity after;
    ASSERT_FALSE(identify_file(folder / "kohde" / "kuva.jpg", after));
    EXPECT_EQ(after, before);

    std::filesystem::path failed;
    // The third argument is false here: the durable flag that SystemFileCopy runs both ways.
    ASSERT_FALSE(copy_to_new_file(folder / "kohde" / "kuva.jpg", folder / "kopio.jpg", false, failed));
    FileIdentity copy;
    ASSERT_FALSE(identify_file(folder / "kopio.jpg", copy));
    // The copy's stat equals the original's, size and times alike, yet its file_id differs, so the
    // identities differ.
    EXPECT_EQ(copy.stat, after.stat);  // times are copied
    EXPECT_NE(copy.file_id, after.file_id);
    EXPECT_NE(copy, after);

    write_text(folder / "kohde" / "kuva.jpg", "toiset tavut");
    FileIdentity changed;
    ASSERT_FALSE(identify_file(folder / "kohde" / "kuva.jpg", changed));
    // Rewriting the file changes its stat, so it no longer matches the identity taken before the
    // move.
    EXPECT_NE(changed, before);
    EXPECT_TRUE(identify_file(folder / "puuttuu.jpg", changed));
}

TEST(SystemDurableIo, AppendedLinesAreKeptOrDroppedAsAsked) {
    TempFolder folder;
    const auto log = folder / "loki.jsonl";
    // append_keep writes after the existing "a\nb\n", while append_truncate empties the file
    // first, leaving only "c\n".
    for (const auto& [mode, expected] :
         {std::pair{NativeFile::Mode::append_keep, std::string("a\nb\nc\n")},
          std::pair{NativeFile::Mode::append_truncate, std::string("c\n")}}) {
        write_text(log, "a\nb\n");
        std::error_code error;
        NativeFile file = NativeFile::open(log, mode, error);
        ASSERT_FALSE(error) << error.message();
        ASSERT_FALSE(file.write_all("c\n"));
        ASSERT_FALSE(file.flush());
        ASSERT_FALSE(file.close());
        EXPECT_EQ(read_text(log), expected);
    }
}

TEST(SystemDurableIo, FlushingFilesAndFoldersSucceedsAndNamesAMissingFile) {
    TempFolder folder;
    write_text(folder / "a.jpg", "a");
    write_text(folder / "b.jpg", "b");
    std::filesystem::path failed;
    EXPECT_FALSE(flush_files_and_names({folder / "a.jpg", folder / "b.jpg"}, failed));
    EXPECT_FALSE(flush_file(folder / "a.jpg"));
    EXPECT_FALSE(flush_folder(folder.path()));
    // The missing file makes the call fail, and failed holds its path.
    EXPECT_TRUE(flush_files_and_names({folder / "a.jpg", folder / "puuttuu.jpg"}, failed));
    EXPECT_EQ(failed, folder / "puuttuu.jpg");
}

TEST(SystemFileCopy, CopiesBytesAndTimesIntoANewFileOnly) {
    TempFolder folder;
    const auto source = folder / "lahde.jpg";
    write_text(source, std::string(300'000, 'x') + "loppu");
    // Moving the time 400 days back means a copy stamped with the current time would fail the
    // comparison.
    const auto old_time = std::filesystem::last_write_time(source) - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(source, old_time);
    std::filesystem::path failed;

    for (const bool durable : {false, true}) {
        const auto target = folder / (durable ? "varma.jpg" : "kopio.jpg");
        ASSERT_FALSE(copy_to_new_file(source, target, durable, failed)) << failed;
        EXPECT_EQ(read_text(target), read_text(source));
        EXPECT_EQ(std::filesystem::last_write_time(target), old_time);
    }

    // Someone else's file under the name stays as it is.
    write_text(folder / "varattu.jpg", "toisen");
    // An existing target makes the copy fail: failed names that target, and its content stays.
    EXPECT_TRUE(copy_to_new_file(source, folder / "varattu.jpg", true, failed));
    EXPECT_EQ(failed, folder / "varattu.jpg");
    EXPECT_EQ(read_text(folder / "varattu.jpg"), "toisen");

    // A missing source is named, and nothing is left behind.
    EXPECT_TRUE(copy_to_new_file(folder / "puuttuu.jpg", folder / "uusi.jpg", true, failed));
    EXPECT_EQ(failed, folder / "puuttuu.jpg");
    EXPECT_FALSE(std::filesystem::exists(folder / "uusi.jpg"));
}

TEST(SystemFileCopy, RemovingAFolderOrAMissingFileFails) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "kansio");
    // remove_file refuses a folder: an error is returned and the folder remains.
    EXPECT_TRUE(remove_file(folder / "kansio"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "kansio"));
    EXPECT_TRUE(remove_file(folder / "puuttuu.jpg"));
    write_text(folder / "pois.jpg", "x");
    EXPECT_FALSE(remove_file(folder / "pois.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pois.jpg"));
}

#ifdef _WIN32
TEST(SystemFileCopy, TheSystemMoveNeverReplaces) {
    TempFolder folder;
    write_text(folder / "a.jpg", "a");
    write_text(folder / "b.jpg", "b");
    // An existing target makes the move fail and leaves "b" intact; a free name succeeds and the
    // source is gone.
    EXPECT_TRUE(move_file_anywhere(folder / "a.jpg", folder / "b.jpg"));
    EXPECT_EQ(read_text(folder / "b.jpg"), "b");
    EXPECT_FALSE(move_file_anywhere(folder / "a.jpg", folder / "c.jpg"));
    EXPECT_EQ(read_text(folder / "c.jpg"), "a");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.jpg"));
}
#endif

}  // namespace
}  // namespace arkistomo::sys
