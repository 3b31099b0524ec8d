// Makes a mixed test corpus of N media files for the scan and sort
// benchmarks:
//
//   build-rel/bench/make_corpus N FOLDER [--video-every K]
//
// The folder is created (it must not exist yet or must be empty). The mix,
// per 200 files, roughly:
//   112  JPEGs with EXIF (DateTimeOriginal, Make, Model; five cameras)
//    20  JPEGs without EXIF, half of them with a date in the name
//    20  PNGs, half with a date in the name ("Screenshot_2021-...")
//    45  RAW+JPG+XMP groups (15 groups; the .CR2 bytes are fake)
//     1  short MP4 video made by ffmpeg with a creation_time tag
//     2  non-media files (Thumbs.db, notes.txt) that the walk must skip
// With --video-every K, every K-th file is a video instead (K = 10: a
// phone library), the rest keeping the mix above.
// Spread over nested folders two to four levels deep, a hundred files or
// so to a folder, camera counters that wrap at 9999 (so names repeat in
// large corpora, as on real cards).
//
// Speed: every kind of file is made once as a template; the copies are its
// bytes with the date text rewritten in place (same length, so no EXIF
// offset moves). 20 000 files take a few seconds, mostly file creation.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Placeholder dates, one per template kind, replaced in every copy. Each is
// written by Exiv2 into DateTimeOriginal (and DateTime / CreateDate), so all
// occurrences are rewritten together.
const QByteArray EXIF_PLACEHOLDER = "2001:02:03 04:05:06";
const QByteArray XMP_PLACEHOLDER = "2001-02-03T04:05:06";

struct Camera {
    const char* make;
    const char* model;
    const char* prefix;  // file name prefix the camera uses
    const char* ext;
};

const std::array<Camera, 5> CAMERAS = {{
    {"Canon", "Canon EOS R5", "IMG_", ".JPG"},
    {"NIKON CORPORATION", "NIKON D750", "DSC_", ".JPG"},
    {"Apple", "iPhone 12", "IMG_", ".jpeg"},
    {"SONY", "ILCE-7M3", "DSC0", ".JPG"},
    {"samsung", "SM-G991B", "", ".jpg"},  // Samsung names by date
}};

QImage pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) ^ y, (y * 5) ^ (x + seed), (x * y + seed) & 0xff));
    return image;
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A camera JPEG: pixels, EXIF with the placeholder date and an embedded
// thumbnail, as phones and cameras write them.
QByteArray exif_jpeg(const QString& work, const Camera& camera, int seed) {
    const QString path = work + QStringLiteral("/exif.jpg");
    const QString thumb = work + QStringLiteral("/thumb.jpg");
    if (!pattern(320, 240, seed).save(path, "JPEG", 85) || !pattern(160, 120, seed).save(thumb, "JPEG", 70))
        return {};
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = camera.make;
    exif["Exif.Image.Model"] = camera.model;
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.DateTime"] = EXIF_PLACEHOLDER.toStdString();
    exif["Exif.Photo.DateTimeOriginal"] = EXIF_PLACEHOLDER.toStdString();
    exif["Exif.Photo.DateTimeDigitized"] = EXIF_PLACEHOLDER.toStdString();
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    Exiv2::ExifThumb(exif).setJpegThumbnail(QFile::encodeName(thumb).toStdString());
    image->writeMetadata();
    return read_all(path);
}

QByteArray plain_image(const QString& work, const char* format, int seed) {
    const QString path = work + QStringLiteral("/plain.") + QString::fromLatin1(format).toLower();
    if (!pattern(320, 240, seed).save(path, format, 85)) return {};
    return read_all(path);
}

QByteArray xmp_sidecar() {
    return QByteArray(
               "<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "  <rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'\n"
               "    xmlns:exif='http://ns.adobe.com/exif/1.0/' xmp:Rating='3'\n"
               "    exif:DateTimeOriginal='") +
           XMP_PLACEHOLDER + QByteArray("'/>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>\n");
}

// Not a real RAW file, but shaped like one on the outside: the CR2 header
// and a TIFF IFD0 with Make, Model and DateTime and an Exif IFD with
// DateTimeOriginal, so a metadata tool that opens RAW files finds what it
// would on a camera card. The rest is noise up to a RAW-like size.
void put16(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, int at, quint32 v) {
    for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (8 * k)) & 0xff);
}
// One 12-byte IFD entry: tag, type, count, value or offset.
void entry(QByteArray& b, int at, quint16 tag, quint16 type, quint32 count, quint32 value) {
    put16(b, at, tag);
    put16(b, at + 2, type);
    put32(b, at + 4, count);
    put32(b, at + 8, value);
}

QByteArray fake_raw(const Camera& camera) {
    const int size = 256 * 1024;
    QByteArray b(size, '\0');
    quint32 x = 2463534242u;
    for (int i = 512; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xff);
    }
    b.replace(0, 12, QByteArray("II*\0\x10\0\0\0CR\x02\0", 12));
    const int ifd0 = 16, exif_ifd = 80, data = 128;
    const QByteArray make = QByteArray(camera.make) + '\0', model = QByteArray(camera.model) + '\0';
    const QByteArray date = EXIF_PLACEHOLDER + '\0';
    const int make_at = data, model_at = make_at + 32, date_at = model_at + 32, original_at = date_at + 20;
    put16(b, ifd0, 4);  // entries in ascending tag order
    entry(b, ifd0 + 2, 0x010f, 2, quint32(make.size()), quint32(make_at));
    entry(b, ifd0 + 14, 0x0110, 2, quint32(model.size()), quint32(model_at));
    entry(b, ifd0 + 26, 0x0132, 2, 20, quint32(date_at));
    entry(b, ifd0 + 38, 0x8769, 4, 1, quint32(exif_ifd));
    put32(b, ifd0 + 50, 0);  // no next IFD
    put16(b, exif_ifd, 1);
    entry(b, exif_ifd + 2, 0x9003, 2, 20, quint32(original_at));
    put32(b, exif_ifd + 14, 0);
    b.replace(make_at, make.size(), make);
    b.replace(model_at, model.size(), model);
    b.replace(date_at, date.size(), date);
    b.replace(original_at, date.size(), date);
    return b;
}

// A handful of tiny videos, each with its own creation_time; copies reuse
// their bytes under other names (the date a copy reports does not matter).
std::vector<QByteArray> videos(const QString& work) {
    std::vector<QByteArray> out;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) return out;
    for (int i = 0; i < 5; ++i) {
        const QString path = work + QStringLiteral("/v%1.mp4").arg(i);
        const QString created = QStringLiteral("20%1-0%2-1%3T1%4:2%5:00.000000Z").arg(15 + i).arg(1 + i).arg(i).arg(i).arg(i);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x64:d=0.2", "-metadata",
                         "creation_time=" + created, "-metadata", "make=Apple", "-metadata", "model=iPhone 12",
                         "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            // libx264 may be missing; mpeg4 is always built in.
            p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x64:d=0.2", "-metadata",
                             "creation_time=" + created, "-c:v", "mpeg4", path});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) continue;
        }
        out.push_back(read_all(path));
    }
    return out;
}

struct Templates {
    std::vector<QByteArray> camera_jpegs;  // one per camera, with EXIF
    QByteArray plain_jpeg, png, raw, xmp;
    std::vector<QByteArray> videos;
};

// The i-th date of the corpus: spread over 2010-2024, every month, distinct
// seconds, so targets fill many Year/Month folders.
struct Stamp {
    int year, month, day, hour, minute, second;
};

Stamp stamp_for(int i) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    return {2010 + static_cast<int>(h % 15), 1 + static_cast<int>((h >> 4) % 12), 1 + static_cast<int>((h >> 8) % 28),
            static_cast<int>((h >> 13) % 24), static_cast<int>((h >> 18) % 60), i % 60};
}

// The stamp with the given separators ("" for none): "2019:03:04 12:34:56",
// "20190304_123456", "2019-03-04-12-34-56".
QString format_stamp(const Stamp& s, const char* date_sep, const char* middle, const char* time_sep) {
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString d = QString::fromLatin1(date_sep), t = QString::fromLatin1(time_sep);
    return QString::number(s.year) + d + two(s.month) + d + two(s.day) + QString::fromLatin1(middle) + two(s.hour) + t +
           two(s.minute) + t + two(s.second);
}

QByteArray with_date(QByteArray bytes, const QByteArray& placeholder, const QByteArray& date) {
    return bytes.replace(placeholder, date);
}

class Writer {
public:
    explicit Writer(QString root) : root_(std::move(root)) {}

    bool put(const QString& relative, const QByteArray& bytes) {
        const QString path = root_ + QLatin1Char('/') + relative;
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (!made_.contains(folder)) {
            if (!QDir().mkpath(folder)) return false;
            made_.insert(folder, true);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
        bytes_ += bytes.size();
        return true;
    }
    std::map<QString, int> counts;
    qint64 bytes_ = 0;

private:
    QString root_;
    QHash<QString, bool> made_;
};

// Folder of the n-th block of about a hundred files: two to four levels.
QString folder_for(int block) {
    const int depth = 2 + block % 3;
    QString folder = QStringLiteral("Kuvat %1").arg(2010 + block % 15);
    if (depth >= 2) folder += QStringLiteral("/Kortti_%1").arg(block / 3, 3, 10, QLatin1Char('0'));
    if (depth >= 3) folder += QStringLiteral("/tapahtuma %1").arg(block % 7);
    if (depth >= 4) folder += QStringLiteral("/DCIM/100CANON");
    return folder;
}

bool make_one(Writer& w, const Templates& t, int i, int& counter, int& made, int video_every) {
    const QString dir = folder_for(made / 100) + QLatin1Char('/');
    const Stamp s = stamp_for(i);
    const QByteArray exif_date = format_stamp(s, ":", " ", ":").toLatin1();
    const QString compact = format_stamp(s, "", "_", "");
    const int slot = i % 200;
    auto camera_name = [&](const Camera& c) {
        ++counter;
        if (c.prefix[0] == '\0') return compact;
        return QStringLiteral("%1%2").arg(QString::fromLatin1(c.prefix)).arg(counter % 10000, 4, 10, QLatin1Char('0'));
    };
    auto count = [&](const char* kind, int n) { w.counts[kind] += n; made += n; return true; };
    // Counted against the files made so far, as groups add three at once.
    const bool video =
        video_every > 0 ? w.counts[QStringLiteral("video (MP4)")] * video_every <= made : slot == 0;
    if (video && !t.videos.empty()) {
        const QString name = (i / 200) % 2 ? QStringLiteral("VID_%1.mp4").arg(compact)
                                           : QStringLiteral("MVI_%1.MP4").arg(counter++ % 10000, 4, 10, QLatin1Char('0'));
        return w.put(dir + name, t.videos[(i / 200) % t.videos.size()]) && count("video (MP4)", 1);
    }
    if (slot == 1) return w.put(dir + QStringLiteral("Thumbs.db"), "not media") && count("non-media (skipped)", 1);
    if (slot == 2) return w.put(dir + QStringLiteral("muistiinpanot.txt"), "notes\n") && count("non-media (skipped)", 1);
    if (slot < 18) {  // 15 RAW+JPG+XMP groups: 45 files (slots 3..17)
        const QString base = dir + camera_name(CAMERAS[0]);
        return w.put(base + QStringLiteral(".CR2"), with_date(t.raw, EXIF_PLACEHOLDER, exif_date)) &&
               w.put(base + QStringLiteral(".JPG"), with_date(t.camera_jpegs[0], EXIF_PLACEHOLDER, exif_date)) &&
               w.put(base + QStringLiteral(".xmp"), with_date(t.xmp, XMP_PLACEHOLDER, format_stamp(s, "-", "T", ":").toLatin1())) &&
               count("RAW+JPG+XMP group files", 3);
    }
    if (slot < 28) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(compact);
        return w.put(dir + name, t.plain_jpeg) && count("JPEG without EXIF, date in name", 1);
    }
    if (slot < 38)
        return w.put(dir + QStringLiteral("kuva_%1.jpg").arg(i), t.plain_jpeg) && count("JPEG without EXIF or date", 1);
    if (slot < 48) {
        const QString name = QStringLiteral("Screenshot_%1.png").arg(format_stamp(s, "-", "-", "-"));
        return w.put(dir + name, t.png) && count("PNG, date in name", 1);
    }
    if (slot < 58) return w.put(dir + QStringLiteral("piirros_%1.png").arg(i), t.png) && count("PNG without date", 1);
    const int cam = i % static_cast<int>(CAMERAS.size());
    const QString name = camera_name(CAMERAS[cam]) + QString::fromLatin1(CAMERAS[cam].ext);
    return w.put(dir + name, with_date(t.camera_jpegs[cam], EXIF_PLACEHOLDER, exif_date)) && count("JPEG with EXIF", 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool with_option =
        argc == 5 && QByteArray(argv[3]) == "--video-every" && std::atoi(argv[4]) > 0;
    if ((argc != 3 && !with_option) || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: make_corpus N FOLDER [--video-every K]\n");
        return 2;
    }
    const int video_every = with_option ? std::atoi(argv[4]) : 0;
    const int wanted = std::atoi(argv[1]);
    const QString root = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (QDir(root).exists() && !QDir(root).isEmpty()) {
        std::fprintf(stderr, "%s exists and is not empty\n", qPrintable(root));
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QTemporaryDir work;
    Templates t;
    for (std::size_t c = 0; c < CAMERAS.size(); ++c) t.camera_jpegs.push_back(exif_jpeg(work.path(), CAMERAS[c], int(c) * 31));
    t.plain_jpeg = plain_image(work.path(), "JPEG", 7);
    t.png = plain_image(work.path(), "PNG", 11);
    t.raw = fake_raw(CAMERAS[0]);
    t.xmp = xmp_sidecar();
    t.videos = videos(work.path());
    for (const QByteArray& b : t.camera_jpegs)
        if (b.count(EXIF_PLACEHOLDER) < 2) {
            std::fprintf(stderr, "template JPEG lacks the placeholder date\n");
            return 1;
        }
    if (t.videos.empty()) std::fprintf(stderr, "ffmpeg not found or failed: no videos in the corpus\n");

    Writer writer(root);
    int counter = 0, made = 0;
    for (int i = 0; made < wanted; ++i)
        if (!make_one(writer, t, i, counter, made, video_every)) {
            std::fprintf(stderr, "could not write into %s\n", qPrintable(root));
            return 1;
        }
    std::printf("%d files (%.1f MB) in %s, made in %.2f s\n", made, writer.bytes_ / 1e6, qPrintable(root),
                timer.nsecsElapsed() / 1e9);
    for (const auto& [kind, n] : writer.counts) std::printf("  %6d  %s\n", n, qPrintable(kind));
    return 0;
}
