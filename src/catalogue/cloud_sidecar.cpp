#include "catalogue/cloud_sidecar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "common/casefold.h"

namespace arkistomo {
namespace {

// A sidecar is a few kilobytes; anything far larger is not one, and is not
// read into memory.
constexpr qint64 MAX_SIDECAR_BYTES = 1024 * 1024;

// An export cuts a sidecar's whole name to this many characters (".json"
// included); a shorter name was not cut, so only a name of this length may
// stand for a longer media name.
constexpr qsizetype CUT_NAME_LENGTH = 46;

const QString JSON_SUFFIX = QStringLiteral(".json");
const QString SUPPLEMENTAL = QStringLiteral("supplemental-metadata");

struct Counted {
    QString name;     ///< without the counter
    QString counter;  ///< "(1)", or "" when none
};

// "IMG_1234(1)" → {"IMG_1234", "(1)"}.
Counted split_counter(const QString& text) {
    static const QRegularExpression counter(QStringLiteral("\\(\\d+\\)$"));
    const QRegularExpressionMatch match = counter.match(text);
    if (!match.hasMatch()) return {text, QString()};
    return {text.left(match.capturedStart()), match.captured()};
}

// A sidecar's name as the media name it stands for: without ".json", its
// counter and the (possibly cut) "supplemental-metadata" part.
struct SidecarName {
    QString media;    ///< casefolded; a prefix of the media name when cut
    QString counter;
    bool cut = false;
};

SidecarName parse_sidecar_name(const QString& json_name) {
    const Counted counted = split_counter(json_name.left(json_name.size() - JSON_SUFFIX.size()));
    SidecarName parsed{counted.name, counted.counter, json_name.size() >= CUT_NAME_LENGTH};
    const qsizetype dot = parsed.media.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString tail = parsed.media.mid(dot + 1);
        // "supplemental-metadata", or what the cut left of it; a media
        // extension is never a prefix of that word.
        if (!tail.isEmpty() && SUPPLEMENTAL.startsWith(tail, Qt::CaseInsensitive) &&
            parsed.media.left(dot).contains(QLatin1Char('.')))
            parsed.media = parsed.media.left(dot);
    }
    parsed.media = casefold(parsed.media);
    return parsed;
}

// The media name without its counter: "IMG_1234(1).JPG" → {"IMG_1234.JPG", "(1)"}.
Counted media_without_counter(const QString& media_name) {
    const qsizetype dot = media_name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return split_counter(media_name);
    const Counted stem = split_counter(media_name.left(dot));
    return {stem.name + media_name.mid(dot), stem.counter};
}

std::optional<std::int64_t> timestamp_in(const nlohmann::json& document, const char* key) {
    const auto section = document.find(key);
    if (section == document.end() || !section->is_object()) return std::nullopt;
    const auto value = section->find("timestamp");
    if (value == section->end()) return std::nullopt;
    std::int64_t seconds = 0;
    if (value->is_number_integer()) {
        seconds = value->get<std::int64_t>();
    } else if (value->is_string()) {
        bool ok = false;
        seconds = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // 0 is what an export writes when it knows no time; years past 9999
    // have no folder.
    if (seconds <= 0 || seconds > 253'402'300'799LL) return std::nullopt;
    return seconds;
}

}  // namespace

QString find_cloud_sidecar(const QString& media_name, const QStringList& json_names) {
    const QString whole = casefold(media_name);
    const Counted plain = media_without_counter(media_name);
    const QString without_counter = casefold(plain.name);
    QString best;
    qsizetype best_length = -1;
    bool tie = false;
    for (const QString& json_name : json_names) {
        if (!json_name.endsWith(JSON_SUFFIX, Qt::CaseInsensitive)) continue;
        const SidecarName sidecar = parse_sidecar_name(json_name);
        // Exact: the counter where the export puts it, or left in place.
        if ((sidecar.media == without_counter && sidecar.counter == plain.counter) ||
            (sidecar.media == whole && sidecar.counter.isEmpty()))
            return json_name;
        if (!sidecar.cut || sidecar.counter != plain.counter || sidecar.media.isEmpty()) continue;
        if (!without_counter.startsWith(sidecar.media)) continue;
        if (sidecar.media.size() > best_length) {
            best = json_name;
            best_length = sidecar.media.size();
            tie = false;
        } else if (sidecar.media.size() == best_length) {
            tie = true;
        }
    }
    return tie ? QString() : best;
}

std::optional<LocalDateTime> read_cloud_sidecar_date(const QString& path) {
    // Only a small regular file is opened: a FIFO would never answer.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MAX_SIDECAR_BYTES) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(MAX_SIDECAR_BYTES + 1);
    const nlohmann::json document =
        nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    std::optional<std::int64_t> seconds = timestamp_in(document, "photoTakenTime");
    if (!seconds) seconds = timestamp_in(document, "creationTime");
    if (!seconds) return std::nullopt;
    return LocalDateTime::from_utc_us(*seconds * 1'000'000LL);
}

std::optional<LocalDateTime> CloudSidecars::date_for(const QString& media_path) {
    const QFileInfo media(media_path);
    const std::shared_ptr<const QStringList> names = json_names_in(media.path());
    if (names->isEmpty()) return std::nullopt;
    const QString sidecar = find_cloud_sidecar(media.fileName(), *names);
    if (sidecar.isEmpty()) return std::nullopt;
    return read_cloud_sidecar_date(QDir(media.path()).filePath(sidecar));
}

std::shared_ptr<const QStringList> CloudSidecars::json_names_in(const QString& folder) {
    const std::lock_guard lock(mutex_);
    auto& names = folders_[folder];
    if (!names) {
        QDir dir(folder);
        dir.setNameFilters({QStringLiteral("*.json")});
        dir.setFilter(QDir::Files | QDir::Hidden);
        names = std::make_shared<const QStringList>(dir.entryList());
    }
    return names;
}

}  // namespace arkistomo
