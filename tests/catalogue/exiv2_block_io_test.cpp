#include "catalogue/exiv2_block_io.h"

#include <gtest/gtest.h>

#include <QFile>
#include <exiv2/exiv2.hpp>
#include <string>
#include <vector>

#include "catalogue/block_file.h"
#include "support/fixtures.h"

namespace arkistomo {
namespace {

using test::TempFolder;

// One step of a parser's walk through a file.
struct Step {
    enum Kind { read, read_buffer, getb, seek } kind;
    long amount = 0;
    Exiv2::BasicIo::Position from = Exiv2::BasicIo::beg;
};

// What a step returned and where it left the reader, as text to compare.
std::string take(Exiv2::BasicIo& io, const Step& step) {
    std::string result;
    switch (step.kind) {
        case Step::read: {
            std::vector<Exiv2::byte> buffer(static_cast<size_t>(step.amount) + 1);
            const auto got = io.read(buffer.data(), step.amount);
            result = "read " + std::to_string(got) + " " +
                     std::string(buffer.begin(), buffer.begin() + static_cast<long>(got));
            break;
        }
        case Step::read_buffer:
            try {
                const Exiv2::DataBuf buffer = io.read(step.amount);
#if EXIV2_TEST_VERSION(0, 28, 0)
                result = "buffer " + std::to_string(buffer.size());
#else
                result = "buffer " + std::to_string(buffer.size_);
#endif
            } catch (const Exiv2::Error&) {
                result = "buffer refused";
            }
            break;
        case Step::getb:
            result = "getb " + std::to_string(io.getb());
            break;
        case Step::seek:
            result = "seek " + std::to_string(io.seek(step.amount, step.from) != 0);
            break;
    }
    return result + " at " + std::to_string(io.tell()) + (io.eof() ? " eof" : "");
}

// Exiv2's parsers tell a short file by what a seek, a read or the end flag
// says; the shared reader must say the same as Exiv2's own file reader, or
// a damaged photo would read differently than before.
TEST(Exiv2BlockIo, MovesAndReadsAsExiv2sOwnFileReader) {
    TempFolder tmp;
    const QString path = tmp.file("a.bin");
    test::write_file(path, "0123456789abcdefghijklmnopqrstuvwxyz");  // 36 bytes
    using B = Exiv2::BasicIo;
    const std::vector<std::vector<Step>> walks = {
        {{Step::read, 4}, {Step::read, 10}, {Step::getb}, {Step::seek, 30, B::beg}, {Step::read, 10},
         {Step::read, 1}, {Step::getb}},
        {{Step::seek, -3, B::end}, {Step::getb}, {Step::getb}, {Step::getb}, {Step::getb}},
        {{Step::seek, 100, B::beg}, {Step::read, 4}, {Step::seek, -90, B::cur}, {Step::read, 4}},
        {{Step::seek, -1, B::beg}, {Step::read, 2}, {Step::seek, 5, B::cur}, {Step::seek, -10, B::cur}},
        {{Step::read_buffer, 10}, {Step::read_buffer, 36}, {Step::read_buffer, 37}, {Step::read_buffer, 0}},
        {{Step::seek, 0, B::end}, {Step::read, 1}, {Step::seek, 0, B::beg}, {Step::read, 36}},
    };
    for (const std::vector<Step>& walk : walks) {
        Exiv2::FileIo own(QFile::encodeName(path).toStdString());
        ASSERT_EQ(own.open(), 0);
        BlockFile file(path);
        ASSERT_TRUE(file.open_for_reading());
        Exiv2BlockIo shared(file);
        ASSERT_EQ(shared.open(), 0);
        EXPECT_EQ(shared.size(), own.size());
        for (const Step& step : walk) {
            const std::string expected = take(own, step);
            EXPECT_EQ(take(shared, step), expected);
        }
        // Opening again starts over, as it does for a file.
        ASSERT_EQ(own.open(), 0);
        ASSERT_EQ(shared.open(), 0);
        EXPECT_EQ(take(shared, {Step::read, 3}), take(own, {Step::read, 3}));
    }
}

// Nothing is ever written through the shared reader, and the file stays
// open for the check after Exiv2 has closed its reader.
TEST(Exiv2BlockIo, IsReadOnlyAndLeavesTheFileOpen) {
    TempFolder tmp;
    const QString path = tmp.file("a.bin");
    test::write_file(path, "abc");
    BlockFile file(path);
    ASSERT_TRUE(file.open_for_reading());
    {
        Exiv2BlockIo io(file);
        ASSERT_EQ(io.open(), 0);
        const Exiv2::byte x = 'x';
        EXPECT_EQ(io.write(&x, 1), 0);
        EXPECT_EQ(io.putb(x), EOF);
        EXPECT_THROW(io.mmap(true), Exiv2::Error);
        EXPECT_EQ(io.close(), 0);
    }
    EXPECT_TRUE(file.isOpen());
    char bytes[3] = {};
    EXPECT_EQ(file.read_at(0, bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "abc");
}

}  // namespace
}  // namespace arkistomo
