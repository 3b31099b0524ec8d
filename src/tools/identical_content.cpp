#include "tools/identical_content.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "common/error_text.h"
#include "platform/filesystem_path.h"

namespace arkistomo {

namespace {

// Small enough that a block is still in the core's cache when it is
// compared and hashed after the read: on 1 018 files of 0.2 to 1 MB this
// took a sixth less processor time than blocks of 1 MiB.
constexpr std::size_t BLOCK = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// The failure errno describes, as sha256_file reports it.
std::system_error last_error() {
    return std::system_error(errno ? errno : EIO, std::generic_category());
}

FilePtr open_for_reading(const QString& path) {
    errno = 0;
#ifdef Q_OS_WIN
    FilePtr file(_wfopen(to_fs_path(path).c_str(), L"rb"));
#else
    FilePtr file(std::fopen(to_fs_path(path).c_str(), "rb"));
#endif
    if (!file) throw last_error();
    // The blocks are large already; a second buffer would only copy them.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

ContextPtr new_sha256() {
    ContextPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return ctx;
}

// The digest so far of a run whose files part here: each part goes on from
// the same state.
ContextPtr copy_of(const EVP_MD_CTX* ctx) {
    ContextPtr copy(EVP_MD_CTX_new());
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), ctx) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return copy;
}

QString finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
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
    ContextPtr ctx;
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
            outcomes_[i].size =
                static_cast<std::int64_t>(std::filesystem::file_size(to_fs_path(path)));
            readers_[i].file = open_for_reading(path);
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
            const QString digest = finish(part.ctx.get());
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

std::vector<ContentDigest> digest_together(const QStringList& paths) {
    return TogetherReading(paths).read();
}

}  // namespace arkistomo
