#pragma once
// The similar image search: photos of a preview that look nearly the same
// (bursts, re-saved or resized copies), found by their average hashes. An
// aid for the user's own review: nothing is changed and no report written.
//
// Runs on a background thread. It reads only the paths it was given; the
// records travel through untouched so that the window can show them.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "catalogue/media_record.h"
#include "tools/hash_grouping.h"

namespace arkistomo {

// SIMILAR_IMAGE_LIMIT (vocabulary): the most images one search compares,
// the first ones in preview order.

/// One image to compare. The path is copied from the record on the
/// user-interface thread; the worker never reads the record itself.
struct SimilarCandidate {
    RecordPtr record;
    QString path;
};

struct SimilarMember {
    RecordPtr record;
    QString path;
    std::uint64_t hash = 0;
};
/// Two or more members in candidate order.
using SimilarGroup = std::vector<SimilarMember>;

struct SimilarProgress {
    int position = 0;
    int total = 0;
};
struct SimilarDone {
    std::vector<SimilarGroup> groups;
    QStringList
        failures;  ///< paths of the images that could not be analysed, as the groups give them
    bool cancelled = false;
};
struct SimilarError {
    QString message;
};

using SimilarEvent = std::variant<SimilarProgress, SimilarDone, SimilarError>;
using SimilarEventSink = std::function<void(SimilarEvent)>;

/// The candidates of a preview: ordinary images ("Kuva") other than GIF, in
/// preview order. Excluded records are included. Reads the records, so it
/// belongs on the thread that owns them.
std::vector<SimilarCandidate> similar_candidates(const RecordList& records);

/// Hashes the candidates, posting SimilarProgress after every 25th image
/// and the last, then groups them and posts SimilarDone. An image that
/// cannot be decoded whole (cut, corrupt, of a size no camera writes) is a
/// failure. Cancelling, also in the middle of an image, posts SimilarDone
/// with no groups, the failures so far and the cancelled flag; an
/// unexpected failure posts SimilarError.
void similar_worker(const std::vector<SimilarCandidate>& candidates,
                    const std::atomic<bool>& cancel, const SimilarEventSink& post);

}  // namespace arkistomo
