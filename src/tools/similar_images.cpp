/*
 * Hashes every candidate image on a small pool of threads, takes the results strictly in candidate
 * order, then groups the hashes and posts the groups together with the paths that failed. `search`
 * does the work, and `similar_worker` wraps it so that any exception becomes a SimilarError event.
 * `similar_candidates` picks the images on the thread that owns the records. Progress, the final
 * result and errors all leave through the one sink `post`.
 */
#include "tools/similar_images.h"

#include <QFileInfo>
#include <optional>

#include "common/error_text.h"
#include "common/ordered_parallel_map.h"
#include "tools/average_hash.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

// Decoding is CPU-bound; two threads use both cores of a small machine and
// the results are still taken strictly in candidate order.
constexpr unsigned HASH_THREADS = 2;
constexpr std::size_t HASH_LOOKAHEAD = 8;

void search(const std::vector<SimilarCandidate>& candidates, const std::atomic<bool>& cancel,
            const SimilarEventSink& post) {
    const int total = static_cast<int>(candidates.size());
    // `hashes` and `hashed_index` run in parallel: hashes[k] belongs to
    // candidates[hashed_index[k]], and failed images leave a gap in neither.
    std::vector<std::size_t> hashed_index;
    std::vector<std::uint64_t> hashes;
    QStringList failures;
    {
        OrderedParallelMap<std::optional<std::uint64_t>> hashed(
            candidates.size(),
            [&](std::size_t i) { return average_hash(candidates[i].path, &cancel); }, HASH_THREADS,
            HASH_LOOKAHEAD, &cancel);
        for (int i = 0; i < total; ++i) {
            // An empty outer optional means stop the search; an empty inner optional means this
            // image could not be hashed.
            std::optional<std::optional<std::uint64_t>> hash;
            // Once the flag is set, next() is not asked again, so the search ends as cancelled.
            if (!cancel.load()) hash = hashed.next();
            // A file given up half-way because of the flag is no failure.
            if (hash && !*hash && cancel.load()) hash.reset();
            if (!hash) {
                // What was hashed so far is dropped: a partial grouping
                // would look like a complete answer.
                post(SimilarDone{{}, failures, true});
                return;
            }
            if (*hash) {
                hashed_index.push_back(static_cast<std::size_t>(i));
                hashes.push_back(**hash);
            } else {
                failures << candidates[i].path;
            }
            const int number = i + 1;
            // With 60 candidates, progress is posted at 25, 50 and 60.
            if (number % 25 == 0 || number == total) post(SimilarProgress{number, total});
        }
    }

    SimilarDone done;
    // The member indices point into `hashes`, not into `candidates`; `hashed_index` maps them
    // back.
    for (const std::vector<std::size_t>& members : group_similar_hashes(hashes)) {
        SimilarGroup group;
        for (std::size_t member : members) {
            const SimilarCandidate& candidate = candidates[hashed_index[member]];
            group.push_back({candidate.record, candidate.path, hashes[member]});
        }
        done.groups.push_back(std::move(group));
    }
    done.failures = failures;
    post(std::move(done));
}

}  // namespace

// Skips null records, records that are not images, and GIFs whatever the case of their suffix.
// Excluded records stay in.
std::vector<SimilarCandidate> similar_candidates(const RecordList& records) {
    std::vector<SimilarCandidate> candidates;
    for (const RecordPtr& record : records) {
        if (!record || record->media_type != MEDIA_IMAGE) continue;
        if (QFileInfo(record->source).suffix().toLower() == QLatin1String("gif")) continue;
        candidates.push_back({record, record->source});
    }
    return candidates;
}

void similar_worker(const std::vector<SimilarCandidate>& candidates,
                    const std::atomic<bool>& cancel, const SimilarEventSink& post) {
    // Nothing thrown while hashing or grouping leaves the worker; each exception is posted as a
    // SimilarError instead.
    try {
        search(candidates, cancel, post);
    } catch (const std::exception& error) {
        post(SimilarError{error_text(error)});
    } catch (...) {
        post(SimilarError{QStringLiteral("tuntematon virhe")});
    }
}

}  // namespace arkistomo
