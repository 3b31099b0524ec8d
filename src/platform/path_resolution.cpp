/*
 * Resolves paths through std::filesystem and compares them as lists of names split on either
 * separator, case-folded on Windows.
 */
#include "platform/path_resolution.h"

#include "common/casefold.h"

#include <QDir>
#include <QStringList>
#include <filesystem>

namespace arkistomo {

std::optional<QString> resolve_path(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    std::error_code error;
    const std::filesystem::path native(path.toStdU16String());
    const auto absolute = std::filesystem::absolute(native, error);
    if (error) return std::nullopt;
    const auto resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error) return std::nullopt;
    QString text = QString::fromStdU16String(resolved.u16string());
    // weakly_canonical keeps a trailing separator of a missing part; drop it.
    text = QDir::cleanPath(QDir::fromNativeSeparators(text));
    return QDir::toNativeSeparators(text);
}

namespace {

QStringList components(const QString& path) {
    // SkipEmptyParts makes "a//b" and "a/b/" both give the parts a, b.
    QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
#ifdef Q_OS_WIN
    for (QString& part : parts) part = casefold(part);
#endif
    return parts;
}

}  // namespace

bool same_path_components(const QString& a, const QString& b) { return components(a) == components(b); }

bool path_components_within(const QString& child, const QString& parent) {
    const QStringList c = components(child);
    const QStringList p = components(parent);
    // A parent with more parts than the child cannot contain it.
    if (p.size() > c.size()) return false;
    // Whole parts are compared, so D:\Kuvat2 is not below D:\Kuvat: its part "Kuvat2" differs from
    // "Kuvat".
    for (qsizetype i = 0; i < p.size(); ++i)
        if (c[i] != p[i]) return false;
    return true;
}

}  // namespace arkistomo
