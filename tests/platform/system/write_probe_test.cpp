#include <gtest/gtest.h>

#include "platform/system/write_probe.h"

#include "temp_folder.h"

namespace arkistomo::sys {
namespace {

using testing::TempFolder;

// Where the system offers such a file, the test writes and leaves the folder
// as it was; a folder that is not there fails it, and the caller's named
// probe then says why.
TEST(SystemWriteProbe, WritesAndLeavesTheFolderAsItWas) {
    TempFolder folder;
#if defined(_WIN32) || defined(__linux__)
    EXPECT_TRUE(write_self_removing_probe(folder.path(), ".arkistomo_kirjoitustesti_1_1_0.tmp"));
#endif
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_FALSE(write_self_removing_probe(folder / "puuttuu", ".arkistomo_kirjoitustesti_1_1_0.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "puuttuu"));
}

}  // namespace
}  // namespace arkistomo::sys
