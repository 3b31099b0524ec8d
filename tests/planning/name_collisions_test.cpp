#include "planning/name_collisions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "planning/file_hash.h"
#include "support/fixtures.h"

#include <map>

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;

QString name_of(const std::optional<QString>& path) {
    return path ? QFileInfo(*path).fileName() : QStringLiteral("<none>");
}

TEST(SafeDestinationPath, NumbersFromOneAndSkipsTakenNumbers) {
    TempFolder dir;
    EXPECT_EQ(safe_destination_path(dir.path(), "a.jpg"),
              QDir::toNativeSeparators(dir.file("a.jpg")));
    write_file(dir.file("a.jpg"), "x");
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "a.jpg")), "a (1).jpg");
    write_file(dir.file("a (1).jpg"), "x");
    write_file(dir.file("a (2).jpg"), "x");
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "a.jpg")), "a (3).jpg");
    write_file(dir.file(".hidden"), "x");
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), ".hidden")), ".hidden (1)");
    write_file(dir.file("clip.tar.gz"), "x");
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "clip.tar.gz")), "clip.tar (1).gz");
    write_file(dir.file("%1 50%.JPG"), "x");  // placeholders in names stay text
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "%1 50%.JPG")), "%1 50% (1).JPG");
}

TEST(SafeDestinationPath, FoldersAndDanglingLinksTakeTheName) {
    TempFolder dir;
    QDir(dir.path()).mkdir("b.jpg");
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "b.jpg")), "b (1).jpg");
    // Copying onto a dangling link would write to wherever it points.
    ASSERT_TRUE(QFile::link(dir.file("nowhere/x.jpg"), dir.file("c.jpg")));
    EXPECT_EQ(name_of(safe_destination_path(dir.path(), "c.jpg")), "c (1).jpg");
}

struct ResolveCase {
    const char* label;
    QString policy;
    QByteArray existing;  ///< content of the file already holding the name; null: free
    QByteArray incoming;
    const char* expected_target;  ///< "<none>" when skipped
    QString expected_reason;
};

TEST(ResolveSameNameDestination, FollowsThePolicy) {
    const QByteArray same = "same content";
    const ResolveCase cases[] = {
        {"free name, rename", DUPLICATE_RENAME, {}, same, "a.jpg", ""},
        {"free name, size", DUPLICATE_SIZE, {}, same, "a.jpg", ""},
        {"free name, sha256", DUPLICATE_SHA256, {}, same, "a.jpg", ""},
        {"rename keeps both even when identical", DUPLICATE_RENAME, same, same, "a (1).jpg", ""},
        {"size skips same size, other content", DUPLICATE_SIZE, "other conten", same, "<none>",
         SKIP_SAME_NAME_AND_SIZE},
        {"size keeps other size", DUPLICATE_SIZE, "short", same, "a (1).jpg", ""},
        {"sha256 skips identical", DUPLICATE_SHA256, same, same, "<none>",
         SKIP_IDENTICAL_SAME_NAME},
        {"sha256 keeps same size, other content", DUPLICATE_SHA256, "other conten", same,
         "a (1).jpg", ""},
        {"sha256 keeps other size", DUPLICATE_SHA256, "short", same, "a (1).jpg", ""},
        {"unknown policy renames", "whatever", same, same, "a (1).jpg", ""},
    };
    for (const ResolveCase& c : cases) {
        TempFolder dir;
        write_file(dir.file("src/a.jpg"), c.incoming);
        if (!c.existing.isNull()) write_file(dir.file("dst/a.jpg"), c.existing);
        QDir().mkpath(dir.file("dst"));
        SameNameResolution r =
            resolve_same_name_destination(dir.file("src/a.jpg"), dir.file("dst"), c.policy);
        EXPECT_EQ(name_of(r.target_path), c.expected_target) << c.label;
        EXPECT_EQ(r.skip_reason, c.expected_reason) << c.label;
        EXPECT_EQ(r.existing_path.has_value(), !c.existing.isNull()) << c.label;
        if (r.existing_path)
            EXPECT_EQ(*r.existing_path, QDir::toNativeSeparators(dir.file("dst/a.jpg"))) << c.label;
    }
}

TEST(ResolveSameNameDestination, NumbersThePlannedNameNotTheSourceName) {
    TempFolder dir;
    write_file(dir.file("src/IMG_0001.JPG"), "x");
    write_file(dir.file("dst/2026-06-23_IMG_0001.JPG"), "x");
    SameNameResolution r =
        resolve_same_name_destination(dir.file("src/IMG_0001.JPG"), dir.file("dst"),
                                      DUPLICATE_RENAME, QString("2026-06-23_IMG_0001.JPG"));
    EXPECT_EQ(name_of(r.target_path), "2026-06-23_IMG_0001 (1).JPG");
    EXPECT_EQ(name_of(r.existing_path), "2026-06-23_IMG_0001.JPG");
    // An empty planned name means the source's own name.
    r = resolve_same_name_destination(dir.file("src/IMG_0001.JPG"), dir.file("dst"),
                                      DUPLICATE_RENAME, QString());
    EXPECT_EQ(name_of(r.target_path), "IMG_0001.JPG");
}

TEST(ResolveSameNameDestination, AFailedComparisonNeverSkips) {
    TempFolder dir;
    write_file(dir.file("src/a.jpg"), "x");
    QDir().mkpath(dir.file("dst/a.jpg"));  // a folder: its size cannot be compared
    for (const QString& policy : {DUPLICATE_SIZE, DUPLICATE_SHA256}) {
        SameNameResolution r =
            resolve_same_name_destination(dir.file("src/a.jpg"), dir.file("dst"), policy);
        EXPECT_EQ(name_of(r.target_path), "a (1).jpg") << policy.toStdString();
        EXPECT_TRUE(r.skip_reason.isEmpty());
    }
    // A source that vanished is not skipped either; the copy reports it.
    SameNameResolution r = resolve_same_name_destination(dir.file("src/gone.jpg"), dir.file("dst"),
                                                         DUPLICATE_SIZE, QString("a.jpg"));
    EXPECT_EQ(name_of(r.target_path), "a (1).jpg");
}

/// Counts the listings that the search asks for.
struct CountingLister {
    int listings = 0;
    FolderLister lister() {
        return [this](const QString& folder) {
            ++listings;
            return list_folder_entries(folder);
        };
    }
};

IdenticalFileCache::DigestReader counting_digests(std::map<QString, int>& reads) {
    return [&reads](const QString& path) -> std::optional<QString> {
        ++reads[QFileInfo(path).fileName()];
        return sha256_file(path);
    };
}

TEST(FindIdenticalInTargetFolder, FindsByContentNotByName) {
    TempFolder dir;
    write_file(dir.file("src/new.jpg"), "photo bytes");
    write_file(dir.file("dst/renamed.JPG"), "photo bytes");
    write_file(dir.file("dst/new.jpg"), "other bytes");    // same name and size, other content
    write_file(dir.file("dst/notes.txt"), "photo bytes");  // identical but not a media file
    IdenticalFileCache cache;
    auto found = find_identical_in_target_folder(dir.file("src/new.jpg"), dir.file("dst"), cache);
    EXPECT_EQ(name_of(found), "renamed.JPG");

    write_file(dir.file("src/only_text.jpg"), "notes bytes");
    write_file(dir.file("dst2/notes.txt"), "notes bytes");
    EXPECT_FALSE(
        find_identical_in_target_folder(dir.file("src/only_text.jpg"), dir.file("dst2"), cache));
}

TEST(FindIdenticalInTargetFolder, MissingFolderGivesNoneAndIsNotCached) {
    TempFolder dir;
    write_file(dir.file("src/a.jpg"), "abc");
    IdenticalFileCache cache;
    EXPECT_FALSE(
        find_identical_in_target_folder(dir.file("src/a.jpg"), dir.file("nothing"), cache));
    EXPECT_TRUE(cache.empty());
    // A source that cannot be read gives none as well.
    EXPECT_FALSE(find_identical_in_target_folder(dir.file("src/gone.jpg"), dir.path(), cache));
}

TEST(FindIdenticalInTargetFolder, ListsEachFolderOnce) {
    TempFolder dir;
    write_file(dir.file("src/1.jpg"), "aaaa");
    write_file(dir.file("src/2.jpg"), "bbbb");
    write_file(dir.file("src/3.jpg"), "cccc");
    write_file(dir.file("src/long.jpg"), "dddddddd");
    write_file(dir.file("dst/x.jpg"), "bbbb");
    write_file(dir.file("dst/z.jpg"), "dddddddd");
    write_file(dir.file("other/y.jpg"), "aaaa");
    IdenticalFileCache cache;
    CountingLister counter;
    FolderLister lister = counter.lister();
    auto find = [&](const char* source, const char* folder) {
        return find_identical_in_target_folder(dir.file(source), dir.file(folder), cache, lister);
    };
    EXPECT_FALSE(find("src/1.jpg", "dst"));
    EXPECT_EQ(name_of(find("src/2.jpg", "dst")), "x.jpg");
    EXPECT_FALSE(find("src/3.jpg", "dst"));
    EXPECT_EQ(counter.listings, 1);  // three sources of one size, one listing
    EXPECT_EQ(name_of(find("src/long.jpg", "dst")), "z.jpg");
    EXPECT_EQ(counter.listings, 1);  // another size, the same listing
    EXPECT_EQ(name_of(find("src/1.jpg", "other")), "y.jpg");
    EXPECT_EQ(counter.listings, 2);  // a new folder

    // The cache keeps the folder as first seen, and the files the run adds.
    write_file(dir.file("dst/copy_of_3.jpg"), "cccc");
    EXPECT_FALSE(find("src/3.jpg", "dst"));
    cache.add_file(dir.file("dst"), QDir::toNativeSeparators(dir.file("dst/copy_of_3.jpg")), 4);
    EXPECT_EQ(name_of(find("src/3.jpg", "dst")), "copy_of_3.jpg");
    EXPECT_EQ(counter.listings, 2);
}

// Many files of one size going to one folder, each copied after it was not
// found: every file is read once, and each folder listed once, whatever
// their number (a search that lists and reads the folder again after each
// copy is quadratic).
TEST(FindIdenticalInTargetFolder, ReadsEachFileOnceHoweverManyOfOneSizeGoToOneFolder) {
    TempFolder dir;
    std::map<QString, int> reads;  // file name → digests read
    IdenticalFileCache cache(counting_digests(reads));
    CountingLister counter;
    FolderLister lister = counter.lister();
    write_file(dir.file("dst/old.jpg"), "0000");
    constexpr int kFiles = 12;
    for (int i = 1; i <= kFiles; ++i) {
        const QByteArray content = QByteArray::number(1000 + i);  // four bytes each
        write_file(dir.file(QString("src/%1.jpg").arg(i)), content);
        SourceFile source(dir.file(QString("src/%1.jpg").arg(i)));
        ASSERT_FALSE(cache.find_identical(source, dir.file("dst"), lister));
        const QString copy = QDir::toNativeSeparators(dir.file(QString("dst/copy%1.jpg").arg(i)));
        write_file(copy, content);
        // Every other copy comes with its digest, the way a move or a
        // SHA-256 verification has read it; the others are read when needed.
        cache.add_file(dir.file("dst"), copy, 4, i % 2 ? *source.digest() : QString());
    }
    // Two sources found again: one whose copy came without its digest,
    // one whose copy came with it.
    for (const int copy : {2, 1}) {
        write_file(dir.file(QString("src/again%1.jpg").arg(copy)), QByteArray::number(1000 + copy));
        EXPECT_EQ(name_of(find_identical_in_target_folder(dir.file(QString("src/again%1.jpg").arg(copy)),
                                                          dir.file("dst"), cache, lister)),
                  QString("copy%1.jpg").arg(copy));
    }
    EXPECT_EQ(counter.listings, 1);
    EXPECT_EQ(cache.known_files(dir.file("dst"), 4), static_cast<std::size_t>(kFiles + 1));
    // Every file differs from the others in its first bytes: each source
    // found again is compared byte by byte with the one file that begins
    // as it does, and none is hashed.
    EXPECT_TRUE(reads.empty());
}

// Files of one size are told apart by their first bytes; only those that
// share them with the source are read whole, and the whole content decides.
// The same table holds when every head key is alike (a collision of keys
// proves nothing).
TEST(FindIdenticalInTargetFolder, ReadsWholeOnlyTheFilesWhoseFirstBytesTheSourceShares) {
    TempFolder dir;
    const QByteArray a(HEAD_KEY_BYTES, 'A'), b(HEAD_KEY_BYTES, 'B'), c(HEAD_KEY_BYTES, 'C'),
        d(HEAD_KEY_BYTES, 'D');
    write_file(dir.file("dst/1_same_head_other_tail.jpg"), a + b);
    write_file(dir.file("dst/2_identical.jpg"), a + c);
    write_file(dir.file("dst/3_other_head.jpg"), d + c);
    write_file(dir.file("dst/4_other_size.jpg"), a + c + "x");
    const std::vector<std::pair<QByteArray, const char*>> table = {
        {a + c, "2_identical.jpg"},
        {a + d, "<none>"},  // the head of two files, the tail of none
        {b + c, "<none>"},  // the tail of two files, the head of none
        {d + c, "3_other_head.jpg"},
        {a + b, "1_same_head_other_tail.jpg"},
    };
    for (const bool keys_collide : {false, true}) {
        SCOPED_TRACE(keys_collide ? "every head key alike" : "real head keys");
        std::map<QString, int> reads;  // file name → digests read
        std::map<QString, int> heads;  // target file name → head keys read
        IdenticalFileCache cache(counting_digests(reads), [&](const QString& path) -> std::optional<std::uint64_t> {
            if (QFileInfo(path).dir().dirName() == "dst") ++heads[QFileInfo(path).fileName()];
            return keys_collide ? std::optional<std::uint64_t>(7) : file_head_key(path);
        });
        int n = 0;
        for (const auto& [content, expected] : table) {
            const QString source = dir.file(QString("src/%1.jpg").arg(++n));
            write_file(source, content);
            EXPECT_EQ(name_of(find_identical_in_target_folder(source, dir.file("dst"), cache)), expected) << n;
            if (!keys_collide && n == 3)  // the third file of the size has not been read whole yet
                EXPECT_EQ(reads, (std::map<QString, int>{{"1_same_head_other_tail.jpg", 1}, {"2_identical.jpg", 1}}));
        }
        for (const auto& [name, count] : reads) EXPECT_EQ(count, 1) << name.toStdString();
        // The one file that begins as its source does is compared byte by
        // byte, not hashed.
        if (!keys_collide) EXPECT_EQ(reads.count("3_other_head.jpg"), 0u);
        EXPECT_EQ(heads, (std::map<QString, int>{{"1_same_head_other_tail.jpg", 1},
                                                 {"2_identical.jpg", 1},
                                                 {"3_other_head.jpg", 1}}));
    }
}

// The same-name check of the "sha256" policy reads the file that holds the
// name once per run, and the source once for both checks.
TEST(ResolveSameNameDestination, ReadsTheFileHoldingTheNameOncePerRun) {
    TempFolder dir;
    std::map<QString, int> reads;  // file name → digests read
    IdenticalFileCache cache(counting_digests(reads));
    write_file(dir.file("dst/a.jpg"), "AAAA");
    for (const char* card : {"kortti1", "kortti2", "kortti3"}) {
        write_file(dir.file(QString("%1/a.jpg").arg(card)), "aaaa");
        SourceFile source(dir.file(QString("%1/a.jpg").arg(card)));
        const SameNameResolution r = resolve_same_name_destination(source, dir.file("dst"), DUPLICATE_SHA256, "a.jpg", cache);
        EXPECT_EQ(name_of(r.target_path), "a (1).jpg");
        EXPECT_EQ(name_of(r.existing_path), "a.jpg");
        EXPECT_TRUE(source.digest());
    }
    EXPECT_EQ(reads["a.jpg"], 1);
}

TEST(FindIdenticalInTargetFolder, UnreadableOrVanishedEntriesAreLeftOut) {
    TempFolder dir;
    write_file(dir.file("src/a.jpg"), "abcd");
    write_file(dir.file("dst/b.jpg"), "abcd");
    IdenticalFileCache cache;
    // The listing names a file that is gone by the time it is examined.
    FolderLister with_ghost = [](const QString& folder) {
        auto entries = list_folder_entries(folder);
        entries->prepend(QDir::toNativeSeparators(folder + "/ghost.jpg"));
        return entries;
    };
    auto found =
        find_identical_in_target_folder(dir.file("src/a.jpg"), dir.file("dst"), cache, with_ghost);
    EXPECT_EQ(name_of(found), "b.jpg");
    EXPECT_EQ(cache.known_files(dir.file("dst"), 4), 1u);
}

TEST(FindIdenticalInTargetFolder, FolderThatDisappearsWhileListedGivesNone) {
    TempFolder dir;
    write_file(dir.file("src/a.jpg"), "abcd");
    write_file(dir.file("dst/b.jpg"), "abcd");
    IdenticalFileCache cache;
    FolderLister then_delete = [](const QString& folder) {
        auto entries = list_folder_entries(folder);
        QDir(folder).removeRecursively();
        return entries;
    };
    EXPECT_FALSE(find_identical_in_target_folder(dir.file("src/a.jpg"), dir.file("dst"), cache,
                                                 then_delete));
    EXPECT_FALSE(list_folder_entries(dir.file("dst")));
}

}  // namespace
}  // namespace arkistomo
