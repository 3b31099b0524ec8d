#pragma once
// Fixtures made by the tests themselves: folders, images with chosen EXIF,
// HEIC files and plain files.

#include "common/local_datetime.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>

namespace arkistomo::test {

/// A temporary folder removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    /// Absolute path of a name below the folder (parent folders are made).
    QString file(const QString& relative) const;
private:
    QTemporaryDir dir_;
};

/// EXIF keys in Exiv2 form ("Exif.Image.Make", "Exif.Photo.DateTimeOriginal")
/// and their values as text.
using ExifTags = std::map<std::string, std::string>;

/// Writes bytes to a file, making its parent folders.
void write_file(const QString& path, const QByteArray& bytes);

/// The moment `seconds` after the epoch as this machine's local time
/// shows it, to the second: what a time stored as a time stamp reads as.
std::optional<LocalDateTime> local_time_of(qint64 seconds);
/// A JPEG of the given size with the given EXIF tags.
void make_jpeg(const QString& path, int width = 320, int height = 240, const ExifTags& exif = {});
/// The image saved in the format ("JPEG", "PNG", "GIF" …) with the given
/// EXIF tags; `quality` as QImage::save takes it.
void write_image(const QString& path, const QImage& image, const char* format = "JPEG",
                 const ExifTags& exif = {}, int quality = -1);
/// A PNG of the given size with the given EXIF tags.
void make_png(const QString& path, int width = 320, int height = 240, const ExifTags& exif = {});
/// A HEIC with an EXIF block; false when no HEVC encoder is available.
bool make_heic(const QString& path, int width, int height, const ExifTags& exif);
/// A JPEG marker segment: 0xFF, the marker, the big-endian length, the payload.
QByteArray jpeg_segment(unsigned char marker, const QByteArray& payload);
/// A short video made by ffmpeg: `seconds` of a test picture encoded with
/// `codec`, the further arguments (metadata, container options) before the
/// path. False when ffmpeg is missing or fails.
bool make_video(const QString& path, const QStringList& extra = {}, const QString& codec = "mpeg4",
                double seconds = 0.2);
/// True when a program is on the executable search path.
bool have_program(const QString& name);

/// Sets an environment variable for the life of the scope, then puts back
/// what was there (or its absence).
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const QByteArray& value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
private:
    const char* name_;
    bool had_value_;
    QByteArray old_value_;
};

}  // namespace arkistomo::test

// Failed comparisons of texts print the text itself, not its UTF-16 units.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
