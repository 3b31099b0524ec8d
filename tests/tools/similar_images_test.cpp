// The average hash, the grouping of hashes and the similar image search.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "support/fixtures.h"
#include "tools/average_hash.h"
#include "tools/hash_grouping.h"
#include "tools/similar_images.h"

namespace arkistomo {
namespace {

using test::TempFolder;
using test::write_file;
using test::write_image;

// Every one of the 64 bits set, as 2^64 − 1.
constexpr std::uint64_t ALL_ONES = 18446744073709551615ull;

// White where the predicate holds for the cell (row, column) of an 8 × 8
// grid laid over the image, black elsewhere.
QImage cells(int width, int height, const std::function<bool(int, int)>& white) {
    // Cells come from integer division. On 240 rows, y = 29 gives row 29*8/240 = 0 and y = 30
    // gives row 1, so each cell is 30 rows by 40 columns at 320 x 240.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, white(y * 8 / height, x * 8 / width) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// White over rows 0–3 and columns 0–3 of the grid, which hashes to 0xF0F0F0F000000000 in the tests
// below.
QImage top_left_quadrant(int width, int height) {
    return cells(width, height, [](int row, int column) { return row < 4 && column < 4; });
}

// Smooth shapes and shades, closer to a photo than hard cells are.
QImage scene(int width, int height) {
    // Gradients and shapes are placed by fractions of the width and height, so pictures of other
    // sizes show the same scene and differ only in detail.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, (x + y) * 127 / (width + height) + 60, 255 - y * 200 / height));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 230, 40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.3, height * 0.35), width * 0.18, height * 0.2);
    painter.setBrush(QColor(20, 60, 30));
    painter.drawRect(QRectF(width * 0.55, height * 0.6, width * 0.35, height * 0.3));
    return image;
}

TEST(HammingDistance, CountsDifferingBits) {
    struct Case {
        std::uint64_t a, b;
        int distance;
    };
    // E.g. 0xFF00 against 0x0F00 differs only in the four bits of 0xF000, and ALL_ONES against
    // itself with bit 63 cleared differs in that one bit.
    for (const Case& c : std::vector<Case>{{0, 0, 0},
                                           {0, ALL_ONES, 64},
                                           {0x8000000000000001ull, 0, 2},
                                           {0xFF00ull, 0x0F00ull, 4},
                                           {ALL_ONES, ALL_ONES ^ (1ull << 63), 1}})
        EXPECT_EQ(hamming_distance(c.a, c.b), c.distance) << std::hex << c.a << " " << c.b;
}

TEST(AverageHash, BitsFollowTheGridTopLeftFirstRowByRow) {
    struct Case {
        const char* name;
        std::function<bool(int, int)> white;
        std::uint64_t hash;
    };
    // Bit 63 is cell (0, 0) and each byte is one grid row, with the leftmost cell in its high bit.
    // A white cell lies above the average and sets its bit, so the bottom-right quadrant puts 0x0F
    // in each of the last four bytes.
    const std::vector<Case> cases = {
        {"top-left quadrant", [](int r, int c) { return r < 4 && c < 4; }, 0xF0F0F0F000000000ull},
        {"bottom-right quadrant", [](int r, int c) { return r >= 4 && c >= 4; }, 0x000000000F0F0F0Full},
        {"top half", [](int r, int) { return r < 4; }, 0xFFFFFFFF00000000ull},
        {"left half", [](int, int c) { return c < 4; }, 0xF0F0F0F0F0F0F0F0ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(average_hash_of_image(cells(320, 240, c.white)), c.hash);
    }
}

TEST(AverageHash, UniformColourGivesAllOnes) {
    for (QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(12, 200, 99)}) {
        QImage image(97, 61, QImage::Format_RGB32);
        image.fill(colour);
        const std::array<std::uint8_t, 64> grey = grey_8x8(image);
        // This is the integer form of the BT.601 weights, with +500 rounding to nearest: (12, 200,
        // 99) gives (3588 + 117400 + 11286 + 500) / 1000 = 132. With all 64 cells equal to the
        // average every bit is set, so a cell equal to the average counts as 1.
        const int luma = (299 * qRed(colour) + 587 * qGreen(colour) + 114 * qBlue(colour) + 500) / 1000;
        for (std::uint8_t v : grey) EXPECT_EQ(v, luma);
        EXPECT_EQ(average_hash_of_image(image), ALL_ONES);
    }
    // The same holds when the flat grey goes through a JPEG file and average_hash.
    TempFolder tmp;
    QImage grey(640, 480, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    write_image(tmp.file("harmaa.jpg"), grey);
    EXPECT_EQ(average_hash(tmp.file("harmaa.jpg")), ALL_ONES);
}

TEST(AverageHash, FilesAreReadUprightAndAtAnySize) {
    TempFolder tmp;
    const QImage upright = top_left_quadrant(320, 240);
    write_image(tmp.file("pysty.jpg"), upright);
    write_image(tmp.file("kopio.jpg"), upright);
    write_image(tmp.file("pysty.png"), upright, "PNG");
    // Stored turned a quarter anticlockwise; orientation 6 turns it back.
    write_image(tmp.file("kaannetty.jpg"), upright.transformed(QTransform().rotate(-90)), "JPEG",
                {{"Exif.Image.Orientation", "6"}});
    // Large enough for the decoder to shrink it while decoding.
    write_image(tmp.file("iso.jpg"), top_left_quadrant(3000, 2000));
    // A second copy, a PNG, a file stored turned and tagged, and a 3000 x 2000 picture must all
    // give the plain quadrant's hash.
    const std::uint64_t expected = 0xF0F0F0F000000000ull;
    for (const char* name : {"pysty.jpg", "kopio.jpg", "pysty.png", "kaannetty.jpg", "iso.jpg"})
        EXPECT_EQ(average_hash(tmp.file(name)), expected) << name;
}

TEST(AverageHash, EveryOrientationTagIsFollowed) {
    // An F of cells: no turn or mirror of it looks like another.
    const QImage stored = cells(320, 240, [](int row, int column) {
        // Columns 0–1 in every row, rows 0–1 across, and rows 4–5 up to column 5.
        return column < 2 || row < 2 || (row >= 4 && row < 6 && column < 6);
    });
    TempFolder tmp;
    std::set<std::uint64_t> distinct;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString path = tmp.file(QString("kuva_%1.jpg").arg(orientation));
        write_image(path, stored, "JPEG", {{"Exif.Image.Orientation", std::to_string(orientation)}},
                    95);
        // The image library turns the whole picture as the tag says.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // The expected hash comes from Qt turning the decoded picture itself, so average_hash must
        // apply each tag the same way. Eight distinct hashes show that no two tags collapse into
        // one.
        const auto expected = average_hash_of_image(reader.read());
        ASSERT_TRUE(expected);
        EXPECT_EQ(average_hash(path), expected);
        distinct.insert(*expected);
    }
    EXPECT_EQ(distinct.size(), 8u);
}

TEST(AverageHash, ReducedDecodingKeepsThePhotosHash) {
    TempFolder tmp;
    struct Case {
        QSize size;
        int most_bits_apart;
    };
    // Where the decoder's factor divides the size, the reduced picture
    // gives the whole picture's hash. Where it leaves a line over, the
    // reader drops that line, moving the grid by a fraction of a pixel:
    // a value lying right at the average may flip.
    for (const Case& c : {Case{QSize(2400, 1600), 0}, Case{QSize(2403, 1601), 2}, Case{QSize(1030, 777), 2}}) {
        SCOPED_TRACE(c.size.width());
        const QString path = tmp.file(QString("kuva_%1.jpg").arg(c.size.width()));
        write_image(path, scene(c.size.width(), c.size.height()), "JPEG", {}, 95);
        QImageReader reader(path);
        const QImage full = reader.read();
        ASSERT_EQ(full.size(), c.size);
        // The reference is the picture decoded by Qt at full size, with no reduction.
        const auto whole = average_hash_of_image(full);
        const auto hashed = average_hash(path);
        ASSERT_TRUE(whole && hashed);
        // 2400 x 1600 divides by 8, so no bit may differ. 2403 x 1601 and 1030 x 777 do not
        // divide, and up to two bits may flip.
        EXPECT_LE(hamming_distance(*hashed, *whole), c.most_bits_apart);
        // The same file always gives the same hash.
        EXPECT_EQ(average_hash(path), hashed);
    }
}

TEST(AverageHash, UnreadableFilesGiveNoHash) {
    TempFolder tmp;
    write_image(tmp.file("hyva.jpg"), scene(200, 100));
    QFile good(tmp.file("hyva.jpg"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    write_file(tmp.file("katkaistu.jpg"), bytes.left(200));  // header only, no picture
    write_file(tmp.file("roskaa.jpg"), QByteArray("\xFF\xD8\xFF garbage that is no JPEG", 28));
    write_file(tmp.file("tyhja.jpg"), QByteArray());
    // puuttuu.jpg is never written, so a missing file also gives no hash, as do a header-only
    // file, garbage after a start marker and an empty file.
    for (const char* name : {"katkaistu.jpg", "roskaa.jpg", "tyhja.jpg", "puuttuu.jpg"})
        EXPECT_FALSE(average_hash(tmp.file(name))) << name;
}

// The groups as sets of indices, for comparing with a plain reference.
std::vector<std::vector<std::size_t>> reference_groups(const std::vector<std::uint64_t>& hashes) {
    // Every pair that agrees in a block and lies within 8 bits, joined by a
    // plain flood fill; components do not depend on the order of joining.
    const std::size_t n = hashes.size();
    // Blocks are the four 16-bit slices of a hash, block 0 the lowest bits; one equal slice is
    // enough.
    auto share_block = [](std::uint64_t a, std::uint64_t b) {
        for (int block = 0; block < 4; ++block)
            if (((a >> (16 * block)) & 0xFFFF) == ((b >> (16 * block)) & 0xFFFF)) return true;
        return false;
    };
    std::vector<int> component(n, -1);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t start = 0; start < n; ++start) {
        if (component[start] >= 0) continue;
        std::vector<std::size_t> members{start}, stack{start};
        // A component is labelled by its first index. Since start rises, groups come out ordered
        // by their smallest member, and members are sorted before being kept.
        component[start] = static_cast<int>(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            for (std::size_t j = 0; j < n; ++j)
                if (component[j] < 0 && share_block(hashes[i], hashes[j]) &&
                    hamming_distance(hashes[i], hashes[j]) <= 8) {
                    component[j] = static_cast<int>(start);
                    members.push_back(j);
                    stack.push_back(j);
                }
        }
        std::sort(members.begin(), members.end());
        // A component of one index is no group.
        if (members.size() >= 2) groups.push_back(members);
    }
    return groups;
}

using Groups = std::vector<std::vector<std::size_t>>;

TEST(HashGrouping, OnlyPairsSharingABlockAreCompared) {
    const std::uint64_t base = 0x0123456789ABCDEFull;
    // Bits of blocks 0 and 1 only: blocks 2 and 3 stay shared.
    const std::uint64_t eight_low = base ^ 0x00000000FF000000ull;
    const std::uint64_t nine_low = base ^ 0x00000001FF000000ull;
    // One bit in each block: within 8 bits, but no block in common.
    const std::uint64_t spread = base ^ 0x0001000100010001ull;
    struct Case {
        const char* name;
        std::vector<std::uint64_t> hashes;
        Groups groups;
    };
    // spread flips bits 0, 16, 32 and 48. Identical hashes group, and a single hash or none gives
    // no group.
    const std::vector<Case> cases = {
        {"8 bits apart sharing blocks", {base, eight_low}, {{0, 1}}},
        {"9 bits apart", {base, nine_low}, {}},
        {"4 bits spread over all blocks", {base, spread}, {}},
        {"identical", {base, base}, {{0, 1}}},
        {"single", {base}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(group_similar_hashes(c.hashes), c.groups);
    }
}

TEST(HashGrouping, ChainsJoinTransitivelyInIndexOrder) {
    const std::uint64_t a = 0x0000000000000000ull;
    const std::uint64_t b = a ^ 0x000000000000003Full;  // 6 bits in block 0 from A
    const std::uint64_t c = b ^ 0x0000000000FC0000ull;  // 6 bits in block 1 from B, 12 from A
    ASSERT_EQ(hamming_distance(a, c), 12);
    // far equals a in blocks 0 and 2 (both zero) but lies 32 bits away, so a shared block alone
    // never joins a pair.
    const std::uint64_t far = 0xFFFF0000FFFF0000ull;
    // C comes first: it meets B only when B arrives, and A joins through B.
    EXPECT_EQ(group_similar_hashes({c, far, a, b}), (Groups{{0, 2, 3}}));
    EXPECT_EQ(group_similar_hashes({a, b, c}), (Groups{{0, 1, 2}}));
    // Two groups are listed by their first member.
    const std::uint64_t d = 0x5555555555555555ull;
    // d ^ 1 is one bit from d, so the pairs are {d, d ^ 1} and {a, b}. The group holding index 0
    // comes before the one starting at 1.
    EXPECT_EQ(group_similar_hashes({d, a, d ^ 1, b}), (Groups{{0, 2}, {1, 3}}));
}

TEST(HashGrouping, AgreesWithAPlainComparisonOfSharedBlockPairs) {
    std::mt19937_64 random(20240623);
    std::vector<std::uint64_t> hashes;
    // 40 clusters of 6 give 240 hashes. Each member flips 0 to 8 random bits of its centre, and a
    // bit chosen twice flips back. Members therefore lie at most 8 bits from the centre but up to
    // 16 from each other, so many join only through chains.
    for (int cluster = 0; cluster < 40; ++cluster) {
        const std::uint64_t centre = random();
        for (int member = 0; member < 6; ++member) {
            std::uint64_t h = centre;
            const int flips = static_cast<int>(random() % 9);
            for (int f = 0; f < flips; ++f) h ^= 1ull << (random() % 64);
            hashes.push_back(h);
        }
    }
    // Shuffling with the same seeded generator keeps the run repeatable while breaking up the
    // cluster order.
    std::shuffle(hashes.begin(), hashes.end(), random);
    const Groups groups = group_similar_hashes(hashes);
    EXPECT_EQ(groups, reference_groups(hashes));
    EXPECT_GT(groups.size(), 20u);  // the data does form groups
}

TEST(SimilarCandidates, OrdinaryImagesOtherThanGifInPreviewOrder) {
    RecordList records;
    auto add = [&](const QString& path, const QString& type, bool excluded = false) {
        auto r = std::make_shared<MediaRecord>();
        r->source = path;
        r->media_type = type;
        r->excluded_from_run = excluded;
        records.push_back(r);
    };
    add("/k/a.jpg", MEDIA_IMAGE);
    add("/k/b.GIF", MEDIA_IMAGE);
    add("/k/c.cr2", MEDIA_RAW);
    add("/k/d.mp4", MEDIA_VIDEO);
    add("/k/e.xmp", MEDIA_SIDECAR);
    add("/k/f.png", MEDIA_IMAGE, true);
    add("/k/g.heic", MEDIA_IMAGE);
    // Only image records other than GIF stay, the upper-case extension included, while raw, video
    // and sidecar records go. f.png stays although excluded_from_run is set, and the order is that
    // of records.
    const std::vector<SimilarCandidate> candidates = similar_candidates(records);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].record, records[0]);
    EXPECT_EQ(candidates[1].path, "/k/f.png");
    EXPECT_EQ(candidates[2].path, "/k/g.heic");
}

// Everything one run of similar_worker posts, in order of arrival.
struct SimilarPosted {
    std::vector<SimilarProgress> progress;
    std::optional<SimilarDone> done;
    std::vector<QString> errors;
};

SimilarPosted run_similar(const std::vector<SimilarCandidate>& candidates, int cancel_at = 0) {
    SimilarPosted posted;
    std::atomic<bool> cancel{false};
    // Each event is a variant: progress, the done event, or an error message. Setting cancel from
    // inside the callback stops the run at a chosen position. The default cancel_at of 0 matches
    // no position posted in these tests.
    similar_worker(candidates, cancel, [&](SimilarEvent event) {
        if (auto* p = std::get_if<SimilarProgress>(&event)) {
            posted.progress.push_back(*p);
            if (p->position == cancel_at) cancel = true;
        } else if (auto* d = std::get_if<SimilarDone>(&event)) {
            // done may arrive only once.
            EXPECT_FALSE(posted.done);
            posted.done = std::move(*d);
        } else {
            posted.errors.push_back(std::get<SimilarError>(event).message);
        }
    });
    return posted;
}

std::vector<SimilarCandidate> candidates_for(const QStringList& paths) {
    std::vector<SimilarCandidate> out;
    for (const QString& path : paths) {
        auto r = std::make_shared<MediaRecord>();
        r->source = path;
        r->media_type = MEDIA_IMAGE;
        // Each candidate pairs a fresh image record with the path it is read from.
        out.push_back({r, path});
    }
    return out;
}

TEST(SimilarWorker, GroupsCopiesAndListsWhatCouldNotBeAnalysed) {
    TempFolder tmp;
    write_image(tmp.file("a.jpg"), scene(400, 300));
    write_image(tmp.file("muu.jpg"), top_left_quadrant(400, 300));
    write_image(tmp.file("a_kopio.jpg"), scene(400, 300));
    write_image(tmp.file("a_pieni.jpg"), scene(200, 150), "JPEG", {}, 60);
    write_file(tmp.file("rikki.jpg"), "not a picture at all");
    // The same photo cut short: a decoder would fill its lower part with
    // grey and the hash would be of another picture.
    QFile whole(tmp.file("a.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    write_file(tmp.file("a_katkennut.jpg"), whole.readAll().left(whole.size() * 4 / 10));
    const QStringList paths = {tmp.file("a.jpg"),       tmp.file("muu.jpg"),
                               tmp.file("rikki.jpg"),   tmp.file("a_kopio.jpg"),
                               tmp.file("a_pieni.jpg"), tmp.file("a_katkennut.jpg")};
    const auto candidates = candidates_for(paths);
    // Six files: the scene, another picture, text, an identical copy, a half-size copy at quality
    // 60, and the scene cut to 40 %.
    const SimilarPosted posted = run_similar(candidates);
    ASSERT_TRUE(posted.done);
    EXPECT_FALSE(posted.done->cancelled);
    // Failures keep the input order: index 2, then index 5.
    EXPECT_EQ(posted.done->failures,
              (QStringList{tmp.file("rikki.jpg"), tmp.file("a_katkennut.jpg")}));
    ASSERT_EQ(posted.done->groups.size(), 1u);
    const SimilarGroup& group = posted.done->groups[0];
    ASSERT_EQ(group.size(), 3u);
    // Group members keep candidate order, indices 0, 3 and 4. muu.jpg joins nobody.
    EXPECT_EQ(group[0].record, candidates[0].record);
    EXPECT_EQ(group[1].record, candidates[3].record);
    EXPECT_EQ(group[2].record, candidates[4].record);
    EXPECT_EQ(hamming_distance(group[0].hash, group[1].hash), 0);  // an identical copy
    EXPECT_LE(hamming_distance(group[0].hash, group[2].hash), 8);
    ASSERT_EQ(posted.progress.size(), 1u);  // fewer than 25: only the last
    EXPECT_EQ(posted.progress[0].position, 6);
    EXPECT_EQ(posted.progress[0].total, 6);
}

TEST(SimilarWorker, ProgressEveryTwentyFifthImage) {
    TempFolder tmp;
    write_image(tmp.file("a.png"), scene(64, 48), "PNG");
    QStringList paths;
    for (int i = 0; i < 60; ++i) paths << tmp.file("a.png");
    const SimilarPosted posted = run_similar(candidates_for(paths));
    ASSERT_TRUE(posted.done);
    std::vector<int> positions;
    for (const SimilarProgress& p : posted.progress) positions.push_back(p.position);
    // With 60 identical files, progress comes at every 25th picture and once more at the end, at
    // 60.
    EXPECT_EQ(positions, (std::vector<int>{25, 50, 60}));
    ASSERT_EQ(posted.done->groups.size(), 1u);
    EXPECT_EQ(posted.done->groups[0].size(), 60u);
}

TEST(SimilarWorker, CancellingDropsTheHashesButKeepsTheFailures) {
    TempFolder tmp;
    write_image(tmp.file("a.png"), scene(64, 48), "PNG");
    write_file(tmp.file("rikki.jpg"), "broken");
    QStringList paths{tmp.file("rikki.jpg")};
    for (int i = 0; i < 59; ++i) paths << tmp.file("a.png");
    // The broken file comes first, so it has already failed when progress at 25 sets cancel. The
    // hashes gathered so far are dropped, its failure is kept, and no progress follows the cancel.
    const SimilarPosted posted = run_similar(candidates_for(paths), 25);
    ASSERT_TRUE(posted.done);
    EXPECT_TRUE(posted.done->cancelled);
    EXPECT_TRUE(posted.done->groups.empty());
    EXPECT_EQ(posted.done->failures, QStringList{tmp.file("rikki.jpg")});
    ASSERT_EQ(posted.progress.size(), 1u);
}

// Other formats cut short fail too, whatever their decoders make of them
// (the BMP reader keeps the rows it could read).
TEST(AverageHash, CutFilesOfEveryFormatGiveNoHash) {
    TempFolder tmp;
    for (const char* format : {"PNG", "WEBP", "TIFF", "BMP"}) {
        const QString name = QString::fromLatin1(format).toLower();
        write_image(tmp.file("ehja." + name), scene(400, 300), format);
        QFile whole(tmp.file("ehja." + name));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Each format keeps 60 % of its bytes; the whole file must hash and the cut one must not.
        write_file(tmp.file("katkennut." + name), bytes.left(bytes.size() * 6 / 10));
        EXPECT_TRUE(average_hash(tmp.file("ehja." + name))) << format;
        EXPECT_FALSE(average_hash(tmp.file("katkennut." + name))) << format;
    }
}

// A search cancelled in the middle of a picture counts that picture as
// neither hashed nor failed.
TEST(SimilarWorker, CancelledInTheMiddleOfAPictureListsNoFailure) {
    TempFolder tmp;
    write_image(tmp.file("a.jpg"), scene(400, 300));
    // The flag is set before the run starts, so every decode sees it.
    std::atomic<bool> cancel{true};
    SimilarDone done;
    similar_worker(candidates_for({tmp.file("a.jpg"), tmp.file("a.jpg")}), cancel,
                   [&](SimilarEvent event) {
                       if (auto* d = std::get_if<SimilarDone>(&event)) done = std::move(*d);
                   });
    EXPECT_TRUE(done.cancelled);
    EXPECT_TRUE(done.failures.isEmpty());
    // Without a flag the file hashes, but with the set flag the same call gives nothing, the same
    // empty answer as a broken file. The worker still lists no failure for it.
    EXPECT_TRUE(average_hash(tmp.file("a.jpg"), nullptr));
    EXPECT_FALSE(average_hash(tmp.file("a.jpg"), &cancel));
}

TEST(SimilarWorker, NoCandidatesIsAnEmptyAnswer) {
    // With no candidates, done is still posted, with no groups and no progress.
    const SimilarPosted posted = run_similar({});
    ASSERT_TRUE(posted.done);
    EXPECT_TRUE(posted.done->groups.empty());
    EXPECT_TRUE(posted.progress.empty());
}

}  // namespace
}  // namespace arkistomo
