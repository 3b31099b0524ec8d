/*
 * Checks a stored run-state JSON before a resumed run uses it, and returns a reason text, or an
 * empty string when nothing is wrong. run_state_damage checks the mode first, then the policies,
 * then each record's target and source paths, and stops at the first damage it finds. A record
 * that record_paths_from_data cannot read is passed over here. damaged_state_message turns a
 * reason into the refusal text.
 */
#include "transfer/stored_state_check.h"

#include "storage/json_values.h"
#include "transfer/record_json.h"
#include "vocabulary/policies.h"
#include "vocabulary/vocabulary.h"

#include <QDir>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

// Backslashes become slashes first, so "a\..\b" splits into "a", "..", "b" and a parent step is
// found with either separator.
QStringList components(const QString& path) {
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.split(QLatin1Char('/'));
}

bool has_parent_step(const QString& path) { return components(path).contains(QStringLiteral("..")); }

/// A stored text value that must be one of `allowed`; missing or null
/// takes the run's default.
QString enum_damage(const json& object, const char* key, const LabelMap& allowed) {
    // An empty return means no damage.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string() && is_policy_key(allowed, QString::fromStdString(it->get<std::string>()))) return {};
    return QStringLiteral("tuntematon %1-arvo %2").arg(QString::fromLatin1(key), QString::fromStdString(it->dump()));
}

QString policies_damage(const json& state) {
    const auto it = state.find("policies");
    if (it == state.end() || !it->is_object()) return {};
    // Checked in this order, and the first damaged policy is reported; a missing or non-object
    // "policies" counts as no damage.
    for (const auto& [key, labels] : {std::pair{"duplicate_policy", &DUPLICATE_LABELS()},
                                      std::pair{"rename_policy", &RENAME_LABELS()},
                                      std::pair{"verify_policy", &VERIFY_LABELS()}})
        if (QString damage = enum_damage(*it, key, *labels); !damage.isEmpty()) return damage;
    return {};
}

QString record_damage(const json& stored, std::size_t index) {
    const std::optional<StoredRecordPaths> record = record_paths_from_data(stored);
    if (!record) return {};
    // Numbers in messages are one-based: the record at index 0 is "tiedoston 1".
    const QString number = QString::number(index + 1);
    if (!target_stays_inside(record->relative_target))
        return QStringLiteral("tiedoston %1 kohdekansio \"%2\" ei pysy kohdekansion sisällä")
            .arg(number, record->relative_target);
    // The source must be absolute and hold no ".." component.
    if (!QDir::isAbsolutePath(record->source) || has_parent_step(record->source))
        return QStringLiteral("tiedoston %1 lähdepolku \"%2\" ei ole kokonainen polku").arg(number, record->source);
    return {};
}

}  // namespace

bool target_stays_inside(const QString& relative_target) {
    // A leading slash or backslash, any colon, or a ".." component fails: "2020/06" passes, "../x"
    // and "/x" fail.
    if (relative_target.startsWith(QLatin1Char('/')) || relative_target.startsWith(QLatin1Char('\\')))
        return false;
    return !relative_target.contains(QLatin1Char(':')) && !has_parent_step(relative_target);
}

QString run_state_damage(const json& state) {
    if (QString damage = enum_damage(state, "mode", MODE_LABELS()); !damage.isEmpty()) return damage;
    if (QString damage = policies_damage(state); !damage.isEmpty()) return damage;
    const auto records = state.find("records");
    // A missing or non-array "records" counts as no damage.
    if (records == state.end() || !records->is_array()) return {};
    for (std::size_t i = 0; i < records->size(); ++i)
        if (QString damage = record_damage(unpacked_record((*records)[i]), i); !damage.isEmpty()) return damage;
    return {};
}

QString damaged_state_message(const QString& destination, const QString& damage) {
    // Not run_state_path: a refusal makes no report folder.
    const QString state_path = QDir(QDir(destination).filePath(REPORTS_FOLDER)).filePath(RUN_STATE_FILE_NAME);
    return QStringLiteral("Keskeytyneen ajon tilatiedostoa ei voida käyttää, koska se on vioittunut: %1\n\n"
                          "Syy: %2.\n\nAjoa ei jatkettu, eikä mitään tiedostoa muutettu.")
        .arg(QDir::toNativeSeparators(state_path), damage);
}

}  // namespace arkistomo
