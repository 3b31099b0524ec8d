#include "tools/identical_content.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"
#include "planning/file_hash.h"
#include "planning/sha256_reading.h"
#include "platform/filesystem_path.h"
#include "platform/system/native_file.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace arkistomo {

namespace {

// Small enough that a block is still in the core's cache when it is
// compared and hashed after the read: on 1 018 files of 0.2 to 1 MB this
// took a sixth less processor time than blocks of 1 MiB.
constexpr std::size_t BLOCK = 256 * 1024;

// The failure errno describes, as sha256_file reports it.
std::system_error last_error() {
    return std::system_error(errno ? errno : EIO, std::generic_category());
}

struct OpenedFile {
    std::int64_t size = 0;
    FilePtr file;
};

#ifdef Q_OS_WIN
// The size is asked first, so that a file that has gone is reported by the
// file system's own words for the path rather than by a failed open.
OpenedFile open_for_reading(const QString& path) {
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(to_fs_path(path)));
    FilePtr file = open_for_block_reading(path);
    if (!file) throw last_error();
    return {size, std::move(file)};
}
#else
// The size comes from the status that the open reads anyway, of the file
// that is then read: one system call instead of a lookup of the path
// first. A file that is not a regular one fails as a size asked of it did.
sys::NativeFile open_sized(const QString& path, std::int64_t& size) {
    std::error_code error;
    struct stat status {};
    sys::NativeFile file = sys::NativeFile::open(to_fs_path(path), sys::NativeFile::Mode::read, error, status);
    if (error == sys::not_a_regular_file()) throw std::system_error(std::make_error_code(std::errc::not_supported));
    if (error) throw std::system_error(error);
    size = static_cast<std::int64_t>(status.st_size);
    return file;
}

OpenedFile open_for_reading(const QString& path) {
    OpenedFile opened;
    opened.file = block_stream(open_sized(path, opened.size));
    if (!opened.file) throw last_error();
    return opened;
}
#endif

// The digest so far of a run whose files part here: each part goes on from
// the same state.
Sha256Context copy_of(const EVP_MD_CTX* ctx) {
    Sha256Context copy(EVP_MD_CTX_new());
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), ctx) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return copy;
}

// One file being read: its latest block.
struct Reader {
    FilePtr file;
    std::unique_ptr<unsigned char[]> block;
    std::size_t filled = 0;

    bool same_block(const Reader& other) const {
        return filled == other.filled && std::memcmp(block.get(), other.block.get(), filled) == 0;
    }
};

// Files that have held the same bytes so far, in the callers' order, with
// the digest of those bytes.
struct Run {
    std::vector<std::size_t> members;
    Sha256Context ctx;
};

class TogetherReading {
public:
    explicit TogetherReading(const QStringList& paths)
        : outcomes_(paths.size()), readers_(paths.size()) {
        Run all{{}, new_sha256()};
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (open(paths[i], static_cast<std::size_t>(i)))
                all.members.push_back(static_cast<std::size_t>(i));
        if (!all.members.empty()) runs_.push_back(std::move(all));
    }

    std::vector<ContentDigest> read() {
        while (!runs_.empty()) {
            for (Run& run : runs_) read_next_blocks(run);
            std::vector<Run> going_on;
            for (Run& run : runs_) part_and_hash(run, going_on);
            runs_ = std::move(going_on);
        }
        return std::move(outcomes_);
    }

private:
    bool open(const QString& path, std::size_t i) {
        try {
            OpenedFile opened = open_for_reading(path);
            outcomes_[i].size = opened.size;
            readers_[i].file = std::move(opened.file);
            readers_[i].block.reset(new unsigned char[BLOCK]);
            return true;
        } catch (const std::exception& error) {
            outcomes_[i] = {0, QString(), error_text(error)};
            return false;
        }
    }

    void close(std::size_t i) {
        readers_[i].file.reset();
        readers_[i].block.reset();
    }

    // A file that fails now leaves its run; the others go on.
    void read_next_blocks(Run& run) {
        std::vector<std::size_t> readable;
        for (std::size_t i : run.members) {
            Reader& reader = readers_[i];
            errno = 0;
            reader.filled = std::fread(reader.block.get(), 1, BLOCK, reader.file.get());
            if (reader.filled < BLOCK && std::ferror(reader.file.get())) {
                outcomes_[i] = {0, QString(), error_text(last_error())};
                close(i);
                continue;
            }
            readable.push_back(i);
        }
        run.members = std::move(readable);
    }

    // Splits the run where its files' blocks differ, in the order of their
    // first files, and adds each part's block to its digest. A part whose
    // block was the last one is finished.
    void part_and_hash(Run& run, std::vector<Run>& going_on) {
        std::vector<Run> parts;
        for (std::size_t i : run.members) {
            auto same = std::find_if(parts.begin(), parts.end(), [&](const Run& part) {
                return readers_[part.members.front()].same_block(readers_[i]);
            });
            if (same == parts.end()) {
                parts.push_back({{}, parts.empty() ? nullptr : copy_of(run.ctx.get())});
                same = std::prev(parts.end());
            }
            same->members.push_back(i);
        }
        if (!parts.empty()) parts.front().ctx = std::move(run.ctx);
        for (Run& part : parts) {
            const Reader& first = readers_[part.members.front()];
            EVP_DigestUpdate(part.ctx.get(), first.block.get(), first.filled);
            if (first.filled == BLOCK) {
                going_on.push_back(std::move(part));
                continue;
            }
            const QString digest = finish_sha256(part.ctx.get());
            for (std::size_t i : part.members) {
                outcomes_[i].digest = digest;
                close(i);
            }
        }
    }

    std::vector<ContentDigest> outcomes_;
    std::vector<Reader> readers_;
    std::vector<Run> runs_;
};

}  // namespace

ContentStart read_content_start(const QString& path) {
    try {
        // A photo's metadata (or, without any, its first compressed rows)
        // and a video's header or first frame lie within the first block.
        // On a library of 2 000 files 64 KiB took a quarter of the whole
        // search in copying and hashing alone.
        std::array<unsigned char, HEAD_KEY_BYTES> block;
#ifdef Q_OS_WIN
        const OpenedFile opened = open_for_reading(path);
        errno = 0;
        const std::size_t filled = std::fread(block.data(), 1, block.size(), opened.file.get());
        if (filled < block.size() && std::ferror(opened.file.get())) throw last_error();
        return {opened.size, head_key_of(block.data(), filled), QString()};
#else
        std::int64_t size = 0;
        sys::NativeFile file = open_sized(path, size);
        std::size_t filled = 0;
        if (const std::error_code error = file.read_at(0, reinterpret_cast<char*>(block.data()), block.size(), filled))
            throw std::system_error(error);
        return {size, head_key_of(block.data(), filled), QString()};
#endif
    } catch (const std::exception& error) {
        return {0, 0, error_text(error)};
    }
}

std::vector<ContentDigest> digest_together(const QStringList& paths) {
    return TogetherReading(paths).read();
}

}  // namespace arkistomo
