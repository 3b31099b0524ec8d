/*
 * Picks a test run's sample from the records not excluded from the run, names the folder the test
 * copies into after its start time, and keeps the one generator that every random draw uses.
 */
#include "tools/test_sample.h"

#include <QDir>
#include <algorithm>

namespace arkistomo {

namespace {

// Keeps the order of `records`, which the first-20 and selected choices rely on.
RecordList active(const RecordList& records) {
    RecordList result;
    std::copy_if(records.begin(), records.end(), std::back_inserter(result),
                 [](const RecordPtr& record) { return !record->excluded_from_run; });
    return result;
}

}  // namespace

RecordList test_sample(SampleChoice choice, const RecordList& records, const RecordList& selected,
                       std::mt19937_64& random) {
    switch (choice) {
        case SampleChoice::First20: {
            RecordList sample = active(records);
            if (sample.size() > 20) sample.resize(20);
            return sample;
        }
        case SampleChoice::Random100: {
            RecordList pool = active(records);
            // With fewer than 100 active records, all of them are drawn in shuffled order; with
            // none, the loop does not run and the sample is empty.
            const std::size_t count = std::min<std::size_t>(100, pool.size());
            // The first `count` steps of a Fisher–Yates shuffle: each draw
            // takes a uniformly chosen record not drawn before.
            for (std::size_t i = 0; i < count; ++i) {
                // `count` never exceeds pool.size(), so the range i to size-1 is never empty.
                std::uniform_int_distribution<std::size_t> pick(i, pool.size() - 1);
                std::swap(pool[i], pool[pick(random)]);
            }
            pool.resize(count);
            return pool;
        }
        case SampleChoice::Selected:
            return active(selected);
    }
    // Reached only for a value outside the enum.
    return {};
}

QString test_folder_path(const QString& destination, const QDateTime& started) {
    // toNativeSeparators gives backslashes on Windows.
    return QDir::toNativeSeparators(QDir(destination).filePath(
        QStringLiteral("Arkistomo_testi_") + started.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
}

std::mt19937_64& sample_random() {
    // The static is initialised once, on first call; seed_seq mixes four random_device words into
    // the seed.
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

}  // namespace arkistomo
