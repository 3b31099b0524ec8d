/*
 * Splits each active record's relative target into folder names and adds the record's count and
 * bytes to every prefix of that path, so a folder counts everything at or below it. A map from
 * prefix to position keeps `folders` in the order first met. A stable sort by depth, then by
 * case-folded names, then puts parents before children.
 */
#include "tools/target_tree.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "common/casefold.h"

namespace arkistomo {

namespace {

QStringList folder_names(const QString& relative_target) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // SkipEmptyParts makes "a//b/" and "\\a\\b" both give [a, b]; an empty target gives no names
    // and counts nowhere.
    return relative_target.split(separators, Qt::SkipEmptyParts);
}

}  // namespace

std::vector<TargetFolderTotals> target_tree(const RecordList& records) {
    std::vector<TargetFolderTotals> folders;
    // The keys are compared exactly, so names differing only in case stay separate folders.
    std::map<QStringList, std::size_t> index;  // key → position in `folders`
    for (const RecordPtr& record : records) {
        if (record->excluded_from_run) continue;
        const QStringList names = folder_names(record->relative_target);
        // Names [A, B] add the record to both [A] and [A, B].
        for (qsizetype depth = 1; depth <= names.size(); ++depth) {
            const QStringList key = names.mid(0, depth);
            auto [it, added] = index.try_emplace(key, folders.size());
            if (added) folders.push_back({key, 0, 0});
            TargetFolderTotals& totals = folders[it->second];
            totals.files += 1;
            totals.bytes += record->size_bytes;
        }
    }
    // Folding once per name, not once per comparison.
    std::vector<std::pair<QStringList, std::size_t>> order;
    order.reserve(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        QStringList folded;
        for (const QString& name : folders[i].key) folded << casefold(name);
        order.emplace_back(std::move(folded), i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        // A parent is always shorter than its children, so comparing depth first puts it before
        // them.
        if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
        for (qsizetype i = 0; i < a.first.size(); ++i) {
            // QString compares UTF-16 units; code points order the same
            // except around surrogates, so compare as UCS-4.
            const auto x = a.first[i].toUcs4();
            const auto y = b.first[i].toUcs4();
            if (x != y) return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
        }
        // Keys that fold alike compare equal, and stable_sort then keeps the order in which they
        // were first met.
        return false;
    });
    std::vector<TargetFolderTotals> sorted;
    sorted.reserve(folders.size());
    // Each index appears once in `order`, so each entry is moved exactly once.
    for (const auto& entry : order) sorted.push_back(std::move(folders[entry.second]));
    return sorted;
}

}  // namespace arkistomo
