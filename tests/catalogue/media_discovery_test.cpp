/*
 * Tests the media discovery helpers on real folders made in a TempFolder. It covers extension and
 * type lookup by name, the case-folded keys that pair a photo with its RAW and sidecar, path
 * resolution and is_inside, the filter built from excluded folder names and type flags, and the
 * iter_media_files walk. The walk tests mostly go through walk, which collects each yielded path
 * relative to the resolved source and keeps the returned error. Tests relying on POSIX pipes,
 * non-UTF-8 names or permission bits run only outside Windows.
 */
#include "catalogue/media_discovery.h"

#include "common/casefold.h"
#include "support/fixtures.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace arkistomo {
namespace {

using test::TempFolder;

QString u8(const char* text) { return QString::fromUtf8(text); }

// The content does not matter; the file only has to exist with its name.
void touch(const QString& path) { test::write_file(path, "x"); }

void make_folder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

void make_link(const QString& target, const QString& link) {
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// Empty when the path does not exist, as QFileInfo::canonicalFilePath gives. walk then uses "/" as
// its prefix.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

/// A path below the folder, without making its parent folders.
QString under(const TempFolder& temp, const QString& relative) {
    // Plain string concatenation, so a path through a link or a loop can be built without touching
    // the file system.
    return temp.path() + u'/' + relative;
}

/// The paths a walk yields, relative to the resolved source when below it.
struct Walk {
    // In yield order, not sorted. Tests that do not check order sort the list first.
    QStringList paths;
    // Whatever iter_media_files returns; empty when it reported nothing.
    QString error;
};

// subfolders and filter go to iter_media_files unchanged. The default MediaFilter{} selects all
// four types, as SelectedMediaTypes below shows.
Walk walk(const QString& source, const QString& destination, bool subfolders,
          const MediaFilter& filter = {}) {
    Walk result;
    // The canonical source plus a trailing separator, so only paths below it are shortened; any
    // other path is kept whole.
    const QString root = canonical(source) + u'/';
    result.error = iter_media_files(source, destination, subfolders, filter, [&](const QString& path) {
        result.paths << (path.startsWith(root) ? path.mid(root.size()) : path);
        // Returning true lets the walk run to the end.
        return true;
    });
    return result;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// --- Extensions and types ---------------------------------------------------

TEST(MediaExtension, TakesTheLastDotOfTheNameOnly) {
    // The extension comes from the last dot of the final name, lowercased. A dot with only dots
    // before it in that name, as in ".jpg" or "..jpg", starts none. Dots in folder names never
    // count, and a trailing dot yields "." alone.
    const std::pair<const char*, const char*> cases[] = {
        {"photo.JPG", ".jpg"},          {"clip.MOV", ".mov"},
        {"notes.txt", ".txt"},          {"IMG_1", ""},
        {".jpg", ""},                   {".hidden.jpg", ".jpg"},
        {"..jpg", ""},                  {"...a.JPEG", ".jpeg"},
        {"/kuvat/.jpg", ""},            {"/kuvat.d/IMG_1", ""},
        {"a.tar.gz", ".gz"},            {"IMG_0001.CR2.xmp", ".xmp"},
        {"/x/y/IMG.", "."},             {"", ""},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(media_extension(u8(path)), u8(extension)) << path;
}

TEST(MediaType, FollowsTheExtensionSets) {
    // An extension in none of the sets, such as ".txt", gets the same type as a JPEG.
    const std::pair<const char*, const char*> cases[] = {
        {"photo.JPG", "Kuva"},  {"kuva.heif", "Kuva"},      {"x.WebP", "Kuva"},
        {"IMG.CR2", "RAW"},     {"IMG.3fr", "RAW"},         {"IMG.dng", "RAW"},
        {"IMG.xmp", "Oheistiedosto"}, {"clip.MOV", "Video"}, {"clip.m2ts", "Video"},
        {"clip.3gp", "Video"},  {"notes.txt", "Kuva"},  // callers pass only media files
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(media_type_for_path(u8(path)), u8(type)) << path;
}

TEST(MediaType, OnlyTheMediaSetCountsAsMedia) {
    // The media set holds 34 extensions. Membership needs an exact extension, so ".jpg" alone, a
    // ".part" suffix, a name without a dot or "jp g" are not media.
    EXPECT_EQ(MEDIA_EXTENSIONS.size(), 34);
    for (const char* path : {"photo.JPG", "clip.MOV", "a.tiff", "b.NRW", "c.Xmp", "d.mts"})
        EXPECT_TRUE(is_media_file(u8(path))) << path;
    for (const char* path : {"notes.txt", "IMG_1", ".jpg", "photo.jpg.part", "jpg", "a.jp g"})
        EXPECT_FALSE(is_media_file(u8(path))) << path;
}

TEST(NameParts, SplitAtTheSameDotAsTheExtension) {
    // name_without_extension returns the file name without its folder, cut at the same dot
    // media_extension uses. extension_as_written returns that extension with its case kept.
    EXPECT_EQ(name_without_extension(u8("/a.b/IMG_0001.CR2.xmp")), u8("IMG_0001.CR2"));
    EXPECT_EQ(name_without_extension(u8("/a.b/.jpg")), u8(".jpg"));
    EXPECT_EQ(name_without_extension(u8("IMG_1")), u8("IMG_1"));
    EXPECT_EQ(extension_as_written(u8("/a.b/IMG_0001.JPG")), u8(".JPG"));
    EXPECT_EQ(extension_as_written(u8("/a.b/.jpg")), u8(""));
}

// --- Pairing keys -----------------------------------------------------------

TEST(MediaGroupKey, PairsNamesOfOneFolderWhateverTheirCase) {
    // Three names in one folder that differ in case and extension share a key, while the same name
    // one folder deeper does not. The key is the case-folded canonical folder plus the name
    // without its last extension.
    TempFolder temp;
    const QString raw = temp.file("Kuvat/IMG_0001.CR2");
    const QString jpg = temp.file("Kuvat/img_0001.JPG");
    const QString xmp = temp.file("Kuvat/IMG_0001.xmp");
    const QString other = temp.file("Kuvat/Vanhat/IMG_0001.JPG");
    for (const QString& path : {raw, jpg, xmp, other}) touch(path);
    const QString key = media_group_key(raw);
    EXPECT_EQ(media_group_key(jpg), key);
    EXPECT_EQ(media_group_key(xmp), key);
    EXPECT_NE(media_group_key(other), key);
    EXPECT_EQ(key, casefold(canonical(temp.path()) + u8("/Kuvat/img_0001")));
}

// Only ".xmp" is cut from the sidecar, so IMG_0001.CR2.xmp keys to img_0001.cr2. That differs from
// IMG_0001.CR2, whose key ends in img_0001.
TEST(MediaGroupKey, RemovesOnlyTheLastExtension) {
    TempFolder temp;
    const QString sidecar = temp.file("IMG_0001.CR2.xmp");
    const QString raw = temp.file("IMG_0001.CR2");
    touch(sidecar);
    touch(raw);
    EXPECT_TRUE(media_group_key(sidecar).endsWith(u8("/img_0001.cr2")));
    EXPECT_NE(media_group_key(sidecar), media_group_key(raw));
}

// Full case folding maps ß to ss, so STRASSE and straße match. The link is resolved to Kuvat, so
// both paths land in the same real folder.
TEST(MediaGroupKey, UsesFullCaseFoldingAndResolvesLinks) {
    TempFolder temp;
    make_folder(temp.file("Kuvat"));
    make_link(temp.file("Kuvat"), temp.file("linkki"));
    EXPECT_EQ(media_group_key(temp.file(u8("Kuvat/STRASSE.jpg"))),
              media_group_key(under(temp, u8("linkki/straße.JPG"))));
}

// A link to itself cannot be resolved, so the key falls back to case-folding the absolute path as
// given. A relative path is taken from the current folder even if it does not exist, and an empty
// path gives an empty key.
TEST(MediaGroupKey, NeverFails) {
    TempFolder temp;
    make_link(temp.file("loop"), temp.file("loop"));  // cannot be resolved
    EXPECT_EQ(media_group_key(under(temp, "loop/IMG.JPG")), casefold(under(temp, "loop/IMG")));
    EXPECT_EQ(media_group_key(u8("puuttuu/IMG_1.JPG")),
              casefold(QDir::currentPath() + u8("/puuttuu/img_1")));
    EXPECT_EQ(media_group_key(QString()), QString());
}

#ifndef Q_OS_WIN
// The scan takes the key from the walk's paths without resolving them again;
// for every path the walk yields it must be the key itself.
TEST(MediaGroupKey, TheWalksPathsNeedNoResolving) {
    // Six media files, including a hidden sidecar and a multi-dot name, are reached through a link
    // to their folder. All six must be yielded before the two key functions are compared.
    TempFolder temp;
    for (const char* name : {"Kuvat/IMG_0001.CR2", "Kuvat/img_0001.JPG", "Kuvat/Vanhat/STRASSE.jpg",
                             "Kuvat/.piilo.xmp", "Kuvat/a.b.c.jpg", "Kuvat/IMG_0002.CR2.xmp"})
        touch(temp.file(u8(name)));
    make_link(temp.file("Kuvat"), temp.file("linkki"));
    QStringList paths;
    iter_media_files(temp.file("linkki"), temp.file("kohde"), true, {}, [&](const QString& path) {
        paths << path;
        return true;
    });
    ASSERT_EQ(paths.size(), 6);
    for (const QString& path : paths)
        EXPECT_EQ(media_group_key_resolved(path), media_group_key(path)) << path.toStdString();
}
#endif

// --- Resolving and is_inside ------------------------------------------------

TEST(ResolvedPath, ResolvesWhatExistsAndKeepsTheRest) {
    // The existing part of a path is resolved and the missing rest appended. "." and ".." are
    // folded, and ".." after a link applies to the link's target, so link/.. gives a. Only an
    // unresolvable loop or an empty path gives no result, and a relative path is taken from the
    // current folder.
    TempFolder temp;
    const QString root = canonical(temp.path());
    make_folder(temp.file("a/b"));
    make_link(temp.file("a/b"), temp.file("link"));
    make_link(temp.file("loop"), temp.file("loop"));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {temp.file("a/b"), root + u8("/a/b")},
        {under(temp, "link/uusi/kansio"), root + u8("/a/b/uusi/kansio")},
        {temp.path() + u8("/a/./b/../b/"), root + u8("/a/b")},
        {temp.path() + u8("/puuttuu/../a"), root + u8("/a")},
        {temp.path() + u8("/link/.."), root + u8("/a")},  // ".." after the link's target
        {under(temp, "loop/x"), std::nullopt},
        {QString(), std::nullopt},
        {u8("suhteellinen"), QDir::currentPath() + u8("/suhteellinen")},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(resolved_path(path).value_or(u8("(none)")), expected.value_or(u8("(none)")))
            << path.toStdString();
}

// Kuvat2 is not inside Kuvat. A folder is inside itself, and a path not yet made still counts.
// Links and a trailing separator on either side are resolved, and "/" holds everything. An
// unresolvable loop on either side, or an empty child, is never inside.
TEST(IsInside, ComparesWholeComponentsOfResolvedPaths) {
    TempFolder temp;
    make_folder(temp.file("Kuvat/Järjestetyt"));
    make_folder(temp.file("Kuvat2"));
    make_link(temp.file("Kuvat"), temp.file("linkki"));
    make_link(temp.file("loop"), temp.file("loop"));
    struct Case { QString child; QString parent; bool inside; };
    const Case cases[] = {
        {temp.file("Kuvat"), temp.file("Kuvat"), true},
        {temp.file(u8("Kuvat/Järjestetyt")), temp.file("Kuvat"), true},
        {under(temp, u8("Kuvat/Järjestetyt/2024/06")), temp.file("Kuvat"), true},  // not made yet
        {temp.file("Kuvat2"), temp.file("Kuvat"), false},
        {temp.file("Kuvat"), temp.file(u8("Kuvat/Järjestetyt")), false},
        {under(temp, u8("linkki/Järjestetyt")), temp.file("Kuvat"), true},
        {temp.file(u8("Kuvat/Järjestetyt")), temp.file("linkki") + u8("/"), true},
        {temp.file("Kuvat"), u8("/"), true},
        {temp.file("loop"), temp.file("Kuvat"), false},
        {temp.file("Kuvat"), temp.file("loop"), false},
        {QString(), temp.file("Kuvat"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_inside(c.child, c.parent), c.inside) << c.child.toStdString() << " in "
                                                           << c.parent.toStdString();
}

// On a case-sensitive file system Kuvat and kuvat are two separate folders, so Kuvat/a is not
// inside kuvat. The Windows branch expects a match whatever the case.
TEST(IsInside, FollowsTheFileSystemsLetterCase) {
    TempFolder temp;
    make_folder(temp.file("Kuvat"));
    make_folder(temp.file("kuvat"));
#ifdef Q_OS_WIN
    EXPECT_TRUE(is_inside(under(temp, "KUVAT/a"), temp.file("kuvat")));
#else
    EXPECT_FALSE(is_inside(under(temp, "Kuvat/a"), temp.file("kuvat")));
#endif
}

// --- The filter -------------------------------------------------------------

TEST(ParseExcludedFolders, CutsAtSemicolonsCommasAndLineFeeds) {
    // Entries are split at semicolons, commas and line feeds, then trimmed of whitespace including
    // tabs and carriage returns. Empty entries are dropped and the rest case-folded, so Straße
    // becomes strasse; an empty text gives an empty set.
    EXPECT_EQ(parse_excluded_folders(u8(" Temp ;; cache,\n.thumbnails ")),
              (QSet<QString>{u8("temp"), u8("cache"), u8(".thumbnails")}));
    // The default list yields seven names.
    EXPECT_EQ(parse_excluded_folders(DEFAULT_EXCLUDED_FOLDERS),
              (QSet<QString>{u8(".thumbnails"), u8("cache"), u8("lightroom"),
                             u8("whatsapp animated gifs"), u8("telegram documents"), u8("temp"),
                             u8("recycle bin")}));
    EXPECT_EQ(parse_excluded_folders(u8("Straße;\t ;\r\n, ;")), (QSet<QString>{u8("strasse")}));
    EXPECT_TRUE(parse_excluded_folders(QString()).isEmpty());
}

// The second argument selects RAW and the fourth sidecars; the first and third together give
// images and videos. All four on equals the default filter's types, and all off gives an empty
// set.
TEST(SelectedMediaTypes, TakesTheTypesWhoseBoxIsOn) {
    EXPECT_EQ(selected_media_types(true, true, true, true), MediaFilter{}.media_types);
    EXPECT_EQ(selected_media_types(false, true, false, false), QSet<QString>{MEDIA_RAW});
    EXPECT_EQ(selected_media_types(true, false, true, false),
              (QSet<QString>{MEDIA_IMAGE, MEDIA_VIDEO}));
    EXPECT_EQ(selected_media_types(false, false, false, true), QSet<QString>{MEDIA_SIDECAR});
    EXPECT_TRUE(selected_media_types(false, false, false, false).isEmpty());
}

// --- The walk ---------------------------------------------------------------

/// A mixed tree: every type once at the top, a subfolder with more.
void make_mixed_tree(const TempFolder& temp) {
    // e.txt and f are never yielded. sub/g.JPG checks subfolders and an upper-case extension.
    for (const char* name : {"a.jpg", "b.CR2", "c.xmp", "d.mov", "e.txt", "f"})
        touch(temp.file(u8("src/") + u8(name)));
    touch(temp.file("src/sub/g.JPG"));
}

// An empty type set yields nothing and is not an error.
TEST(IterMediaFiles, YieldsOnlySelectedTypes) {
    TempFolder temp;
    make_mixed_tree(temp);
    struct Case { QSet<QString> types; QStringList expected; };
    const Case cases[] = {
        {MediaFilter{}.media_types, {"a.jpg", "b.CR2", "c.xmp", "d.mov", "sub/g.JPG"}},
        {{MEDIA_RAW}, {"b.CR2"}},
        {{MEDIA_IMAGE, MEDIA_SIDECAR}, {"a.jpg", "c.xmp", "sub/g.JPG"}},
        {{MEDIA_VIDEO}, {"d.mov"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        MediaFilter filter;
        filter.media_types = c.types;
        const Walk result = walk(temp.file("src"), temp.file("dest"), true, filter);
        EXPECT_EQ(sorted(result.paths), c.expected);
        EXPECT_EQ(result.error, QString());
    }
}

// Only folders whose case-folded name equals an excluded entry are skipped, at any depth. cache2,
// My cache and a file named cache.jpg pass. Recycle  Bin with two spaces passes while RECYCLE BIN
// does not, and STRASSE matches the added straße.
TEST(IterMediaFiles, SkipsExcludedFolderNamesAtAnyDepth) {
    TempFolder temp;
    const char* walked[] = {"Temp/a.jpg",   "Temp/cache2/b.jpg", "Temp/My cache/c.jpg",
                            "Temp/cache.jpg", "Temp/x/Recycle  Bin/d.jpg", "Temp/x/STRASSE2/e.jpg"};
    const char* skipped[] = {"Temp/Cache/1.jpg",        "Temp/CACHE/2.jpg",
                             "Temp/x/temp/3.jpg",       "Temp/x/y/Lightroom/4.jpg",
                             "Temp/x/RECYCLE BIN/5.jpg", "Temp/.thumbnails/6.jpg",
                             "Temp/x/STRASSE/7.jpg",    "Temp/x/y/whatsapp animated gifs/8.jpg"};
    for (const char* name : walked) touch(temp.file(u8(name)));
    for (const char* name : skipped) touch(temp.file(u8(name)));
    MediaFilter filter;
    filter.excluded_folders = parse_excluded_folders(DEFAULT_EXCLUDED_FOLDERS + u8("; straße"));
    // The source itself is named Temp and is still walked.
    const Walk result = walk(temp.file("Temp"), temp.file("dest"), true, filter);
    QStringList expected;
    // mid(5) drops the Temp/ prefix, since walk reports paths relative to the source.
    for (const char* name : walked) expected << u8(name).mid(5);
    EXPECT_EQ(sorted(result.paths), sorted(expected));
}

/// The order a reference walk gives from unsorted listings: a folder's media
/// files in listing order, then each real subfolder in listing order.
void reference_walk(const QString& folder, const QString& root, QStringList& out) {
    // Subfolders are gathered while the listing runs and visited only after it, which puts each
    // folder's files before its subfolders' contents.
    QStringList subfolders;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            subfolders << it.filePath();
        else if (is_media_file(it.fileName()))
            out << it.filePath().mid(root.size() + 1);
    }
    for (const QString& subfolder : subfolders) reference_walk(subfolder, root, out);
}

TEST(IterMediaFiles, KeepsTheListingOrderTopDownDepthFirst) {
    TempFolder temp;
    // Thirty top-level JPEGs, thirty PNGs spread over d0 to d4 and thirty videos over e0 to e2
    // inside those, making 90 media files.
    for (int i = 0; i < 30; ++i) {
        touch(temp.file(QStringLiteral("src/%1.jpg").arg(i)));
        touch(temp.file(QStringLiteral("src/d%1/%2.png").arg(i % 5).arg(i)));
        touch(temp.file(QStringLiteral("src/d%1/e%2/%3.mov").arg(i % 5).arg(i % 3).arg(i)));
    }
    const QString root = canonical(temp.file("src"));
    QStringList expected;
    reference_walk(root, root, expected);
    ASSERT_EQ(expected.size(), 90);
    // A listing that happens to be sorted would not show that nothing sorts.
    if (expected == sorted(expected)) GTEST_SKIP() << "file system lists in sorted order";
    // Compared unsorted, so the walk must match the reference order exactly. Without subfolders it
    // must yield the top-level files in the same order.
    EXPECT_EQ(walk(temp.file("src"), temp.file("dest"), true).paths, expected);

    QStringList flat;
    for (const QString& path : expected)
        if (!path.contains(u'/')) flat << path;
    EXPECT_EQ(walk(temp.file("src"), temp.file("dest"), false).paths, flat);
}

// The visitor returns false on its third call, when ++visits reaches 3. The walk must stop there
// in both modes with no error, though files remain.
TEST(IterMediaFiles, StopsWhenTheVisitorSaysSo) {
    TempFolder temp;
    for (int i = 0; i < 10; ++i) touch(temp.file(QStringLiteral("src/a%1/%1.jpg").arg(i)));
    for (int i = 0; i < 10; ++i) touch(temp.file(QStringLiteral("src/%1.jpg").arg(i)));
    for (const bool subfolders : {true, false}) {
        int visits = 0;
        const QString error = iter_media_files(temp.file("src"), temp.file("dest"), subfolders, {},
                                               [&](const QString&) { return ++visits < 3; });
        EXPECT_EQ(visits, 3);
        EXPECT_EQ(error, QString());
    }
}

TEST(IterMediaFiles, NeverEntersTheDestinationHoweverItIsWritten) {
    TempFolder temp;
    touch(temp.file("src/a.jpg"));
    touch(temp.file("src/x/Sorted/2024/06/b.jpg"));
    touch(temp.file("src/x/Sorted/c.jpg"));
    touch(temp.file("src/x/sorted/d.jpg"));  // another folder where names keep their case
    touch(temp.file("src/x/Sorted2/e.jpg"));
    make_link(temp.file("src"), temp.file("link"));
    // The same folder written four ways: directly, through a link to the source, with dots and a
    // trailing separator, and relative to the temp folder. The temp folder becomes the current
    // folder below so the relative form resolves.
    const QStringList destinations = {
        temp.file("src/x/Sorted"),
        under(temp, "link/x/Sorted"),                    // through a link
        temp.path() + u8("/src/./x/../x/Sorted/"),       // dots and a trailing separator
        QDir(temp.path()).relativeFilePath(temp.file("src/x/Sorted")),
    };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(temp.path());
    for (const QString& destination : destinations) {
        EXPECT_EQ(sorted(walk(temp.file("src"), destination, true).paths),
                  (QStringList{"a.jpg", "x/Sorted2/e.jpg", "x/sorted/d.jpg"}))
            << destination.toStdString();
    }
    // Restored so later tests resolve relative paths against the original folder.
    QDir::setCurrent(cwd);
    // A folder inside the destination is cut off as well.
    EXPECT_EQ(sorted(walk(temp.file("src"), temp.file("src/x/Sorted/2024"), true).paths),
              (QStringList{"a.jpg", "x/Sorted/c.jpg", "x/Sorted2/e.jpg", "x/sorted/d.jpg"}));
}

// Arkisto, the destination, holds the source. The walk must still yield all three files below
// Uudet, Puhelin/2024 included.
TEST(IterMediaFiles, WalksASourceThatLiesInsideTheDestination) {
    TempFolder temp;
    touch(temp.file("Arkisto/2023/01/old.jpg"));
    touch(temp.file("Arkisto/Uudet/a.jpg"));
    touch(temp.file("Arkisto/Uudet/Puhelin/b.jpg"));
    touch(temp.file("Arkisto/Uudet/Puhelin/2024/c.jpg"));
    EXPECT_EQ(sorted(walk(temp.file("Arkisto/Uudet"), temp.file("Arkisto"), true).paths),
              (QStringList{"Puhelin/2024/c.jpg", "Puhelin/b.jpg", "a.jpg"}));
}

// The source is given through a link with a trailing separator and no destination. The yielded
// path is the canonical target's path with native separators.
TEST(IterMediaFiles, YieldsResolvedPathsWithNativeSeparators) {
    TempFolder temp;
    touch(temp.file("real/sub/a.jpg"));
    make_link(temp.file("real"), temp.file("link"));
    QStringList paths;
    iter_media_files(temp.file("link") + u8("/"), QString(), true, {}, [&](const QString& path) {
        paths << path;
        return true;
    });
    EXPECT_EQ(paths, QStringList{QDir::toNativeSeparators(canonical(temp.file("real")) + u8("/sub/a.jpg"))});
}

// Links, pipes, undecodable names and permissions as POSIX file systems have them.
#ifndef Q_OS_WIN

TEST(IterMediaFiles, HandlesLinksHiddenNamesAndFoldersNamedLikeFiles) {
    // Names starting with a dot are walked like any other, while .jpg itself has no extension. A
    // folder named kansio.jpg is entered, not yielded.
    TempFolder temp;
    touch(temp.file("elsewhere/inner.jpg"));
    touch(temp.file("target.jpg"));
    touch(temp.file("src/.jpg"));
    touch(temp.file("src/.hidden.jpg"));
    touch(temp.file("src/.piilo/h.jpg"));
    make_folder(temp.file("src/kansio.jpg"));
    make_link(temp.file("elsewhere"), temp.file("src/linked"));
    make_link(temp.file("elsewhere"), temp.file("src/linked.jpg"));
    make_link(temp.file("target.jpg"), temp.file("src/file_link.jpg"));
    make_link(temp.file("missing.jpg"), temp.file("src/broken.jpg"));
    // A named pipe with a media name; neither expected list below contains it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.file("src/pipe.jpg")).constData(), 0600), 0);

    // With subfolders every entry that is not a folder is a candidate, so a
    // broken link is yielded; links to folders are neither entered nor files.
    EXPECT_EQ(sorted(walk(temp.file("src"), temp.file("dest"), true).paths),
              (QStringList{".hidden.jpg", ".piilo/h.jpg", "broken.jpg", "file_link.jpg"}));
    // Without subfolders only what is known to be a file is yielded.
    EXPECT_EQ(sorted(walk(temp.file("src"), temp.file("dest"), false).paths),
              (QStringList{".hidden.jpg", "file_link.jpg"}));
}

// An NFC and an NFD spelling of one folder name both exist, and each must be yielded as written,
// without normalising. A multi-byte UTF-8 folder name, a line feed, a backslash, spaces and a
// double dot in file names must pass too.
TEST(IterMediaFiles, TakesOddNames) {
    TempFolder temp;
    const char* names[] = {"Kuvät/a.jpg",      // NFC
                           "Kuva\xCC\x88t/b.jpg",  // the same word in NFD
                           "\xF0\x9F\x93\xB7/c.jpg", "d\ne.jpg", "f\\g.jpg", " h .jpg", "i..jpg"};
    for (const char* name : names) touch(temp.file(u8(name)));
    // A folder whose name is not valid UTF-8 is still entered.
    const QByteArray odd = QFile::encodeName(temp.path()) + "/odd\xFF";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    FILE* f = ::fopen((odd + "/inner.jpg").constData(), "w");
    ASSERT_NE(f, nullptr);
    ::fclose(f);

    // Walked from the temp folder itself; the destination does not exist.
    const QStringList paths = walk(temp.path(), temp.file("dest"), true).paths;
    // Qt cannot remove a name that is not valid UTF-8.
    ::unlink((odd + "/inner.jpg").constData());
    ::rmdir(odd.constData());
    for (const char* name : names) EXPECT_TRUE(paths.contains(u8(name))) << name;
    // The file inside the non-UTF-8 folder is yielded exactly once.
    EXPECT_EQ(paths.filter(u8("inner.jpg")).size(), 1);
}

#endif  // Q_OS_WIN

// The sources are a missing path, a file and an empty path. Without subfolders each gives the
// system's reason, then ": " and the source in native separators. With subfolders the same sources
// give nothing and no error.
TEST(IterMediaFiles, ReportsAnUnlistableSourceOnlyWithoutSubfolders) {
    TempFolder temp;
    touch(temp.file("file.jpg"));
    for (const QString& source : {temp.file("missing"), temp.file("file.jpg"), QString()}) {
        const Walk flat = walk(source, temp.file("dest"), false);
        EXPECT_TRUE(flat.paths.isEmpty());
        // The system's own reason and the folder, nothing added.
        EXPECT_TRUE(flat.error.endsWith(u8(": ") + QDir::toNativeSeparators(source)))
            << flat.error.toStdString();
        EXPECT_FALSE(flat.error.startsWith(u8(": "))) << flat.error.toStdString();
        const Walk tree = walk(source, temp.file("dest"), true);
        EXPECT_TRUE(tree.paths.isEmpty());
        EXPECT_EQ(tree.error, QString());
    }
}

#ifndef Q_OS_WIN

// The closed folder gets no permissions, and temp gets 0755 so src stays reachable. The tree walk
// must pass over closed and everything below it. The flat walk of closed must report the EACCES
// text with its path.
TEST(IterMediaFiles, PassesOverUnreadableFolders) {
    TempFolder temp;
    touch(temp.file("src/a.jpg"));
    touch(temp.file("src/closed/b.jpg"));
    touch(temp.file("src/closed/deeper/c.jpg"));
    touch(temp.file("src/open/d.jpg"));
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(temp.file("src/closed")).constData(), 0), 0);
    const QString source = temp.file("src");
    const auto walked = test::run_unprivileged([&] {
        QStringList tree = walk(source, QString(), true).paths;
        const Walk flat = walk(source + u8("/closed"), QString(), false);
        // The flat error is appended as the last element, so one return value carries both
        // results.
        return tree << u8("flat error: ") + flat.error;
    });
    ::chmod(QFile::encodeName(temp.file("src/closed")).constData(), 0755);
    ASSERT_TRUE(walked.has_value());
    // mid drops that last element before the tree paths are compared.
    EXPECT_EQ(sorted(walked->mid(0, walked->size() - 1)), (QStringList{"a.jpg", "open/d.jpg"}));
    EXPECT_EQ(walked->last(),
              u8("flat error: ") + qt_error_string(EACCES) + u8(": ") + source + u8("/closed"))
        << walked->last().toStdString();
}

#endif  // Q_OS_WIN

}  // namespace
}  // namespace arkistomo
