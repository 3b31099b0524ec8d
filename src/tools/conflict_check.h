#pragma once
// The target conflict check: which planned target files already exist in
// the destination and whether they hold the same content, and which source
// files would end up under one target name. Reads the destination, changes
// no media file, and leaves a CSV and an HTML report in the report folder.
//
// Runs on a background thread and touches only its copies of the records,
// the cancel flag and the event sink.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/media_record.h"
#include "preview/scan_events.h"

namespace arkistomo {

// The kinds of finding, as the window and the report show them.
inline const QString CONFLICT_IDENTICAL = QStringLiteral("Täysin identtinen kohdetiedosto");
inline const QString CONFLICT_DIFFERENT = QStringLiteral("Samanniminen mutta erilainen");
inline const QString CONFLICT_COMPARE_FAILED =
    QStringLiteral("Samanniminen, vertailu epäonnistui");
inline const QString CONFLICT_SOURCE_COLLISION =
    QStringLiteral("Useampi lähdetiedosto saa saman kohdenimen");

struct TargetConflict {
    QString kind;
    QString source;  ///< native separators
    QString target;  ///< destination, target folder and planned name; native separators
    QString detail;
};

struct ConflictResult {
    std::vector<TargetConflict> items;  ///< in the order found
    /// Planned target folders that already exist, with the number of
    /// examined records planned into each, in first-seen order.
    std::vector<std::pair<QString, int>> existing_folders;
    /// Target paths with the two or more sources planned to each, in the
    /// order of the targets' first use.
    std::vector<std::pair<QString, QStringList>> source_collisions;
    int scanned = 0;
    bool cancelled = false;
    std::optional<QString> report_path;
    std::optional<QString> html_report_path;

    /// Findings of one kind; a collision of three files counts three.
    int count(const QString& kind) const;
};

struct ConflictProgress {
    int position = 0;
    int total = 0;
    int conflicts = 0;  ///< findings so far
};
struct ConflictDone {
    std::shared_ptr<ConflictResult> result;
};

using ConflictEvent = std::variant<ConflictProgress, ConflictDone, WorkerError>;
using ConflictEventSink = std::function<void(ConflictEvent)>;

/// Checks the records in order and posts ConflictProgress after every fifth
/// record and the last, then ConflictDone (also when cancelled, over the
/// records examined so far) or WorkerError ("Kohderistiriitojen tarkistus
/// epäonnistui: …"). `rename_policy` is the naming policy key; the same-name
/// policy is not applied, the plain planned name is what is looked at.
void conflict_worker(const QString& destination, const std::vector<MediaRecord>& records,
                     const QString& rename_policy, const std::atomic<bool>& cancel,
                     const ConflictEventSink& post);

}  // namespace arkistomo
