#pragma once
// Policy keys with their Finnish labels and hints. Combo boxes show the
// labels; everything else (settings file, engine, command line) works with
// the short keys.

#include <QString>
#include <utility>
#include <vector>

namespace arkistomo {

/// Key and label pairs of one option, in the order the combo box offers them.
using LabelMap = std::vector<std::pair<QString, QString>>;

inline const QString VERIFY_SIZE_MTIME = QStringLiteral("size_mtime");
inline const QString VERIFY_SHA256 = QStringLiteral("sha256");
inline const QString RENAME_ORIGINAL = QStringLiteral("original");
inline const QString RENAME_DATE = QStringLiteral("date");
inline const QString RENAME_DATE_DEVICE = QStringLiteral("date_device");
inline const QString FALLBACK_FILE_DATE = QStringLiteral("file_date");
inline const QString FALLBACK_UNCERTAIN = QStringLiteral("uncertain");
inline const QString FALLBACK_SKIP = QStringLiteral("skip");
inline const QString DUPLICATE_RENAME = QStringLiteral("rename");
inline const QString DUPLICATE_SIZE = QStringLiteral("size");
inline const QString DUPLICATE_SHA256 = QStringLiteral("sha256");
inline const QString STRUCTURE_MONTH = QStringLiteral("year_month");
inline const QString STRUCTURE_DAY = QStringLiteral("year_month_day");
inline const QString MONTH_FORMAT_NUMBER = QStringLiteral("number");
inline const QString MONTH_FORMAT_NUMBER_NAME = QStringLiteral("number_name");
inline const QString MONTH_FORMAT_NAME = QStringLiteral("name");
inline const QString DEVICE_GROUP_NONE = QStringLiteral("none");
inline const QString DEVICE_GROUP_DATE_DEVICE = QStringLiteral("date_device");
inline const QString DEVICE_GROUP_DEVICE_DATE = QStringLiteral("device_date");
inline const QString MODE_COPY = QStringLiteral("copy");
inline const QString MODE_MOVE = QStringLiteral("move");

const LabelMap& VERIFY_LABELS();
const LabelMap& RENAME_LABELS();
const LabelMap& FALLBACK_LABELS();
const LabelMap& DUPLICATE_LABELS();
const LabelMap& STRUCTURE_LABELS();
const LabelMap& MONTH_FORMAT_LABELS();
const LabelMap& DEVICE_GROUP_LABELS();
/// Key and label of the two run modes (radio buttons).
const LabelMap& MODE_LABELS();

/// The first key whose label equals the text exactly, else the default key.
QString key_for_label(const LabelMap& labels, const QString& label, const QString& default_key);
/// The label of a key; the default key's label when the key is unknown.
QString label_for_key(const LabelMap& labels, const QString& key, const QString& default_key);
/// True when the key is one of the map's keys.
bool is_policy_key(const LabelMap& labels, const QString& key);

/// The muted hint shown beside an option for its current key ("" if none).
QString fallback_hint(const QString& key);
QString duplicate_hint(const QString& key);
QString device_grouping_hint(const QString& key);
QString rename_hint(const QString& key);
QString verify_hint(const QString& key);

}  // namespace arkistomo
