#pragma once
// The small sample a test run copies before the real run, and where it goes.

#include <QDateTime>
#include <QString>
#include <random>

#include "catalogue/media_record.h"

namespace arkistomo {

enum class SampleChoice { First20, Random100, Selected };

/// The records of the sample, never one excluded from the run:
/// the first 20 active records; 100 drawn at random without replacement,
/// in the order of drawing; or the selected records in table order.
RecordList test_sample(SampleChoice choice, const RecordList& records, const RecordList& selected,
                       std::mt19937_64& random);

/// destination / "Arkistomo_testi_{YYYYMMDD_HHMMSS}" of the start time.
QString test_folder_path(const QString& destination, const QDateTime& started);

/// The generator of the random samples: seeded unpredictably once per run
/// of the program, so two tests normally draw different samples.
std::mt19937_64& sample_random();

}  // namespace arkistomo
