#pragma once
// The rows of a run's reports while the run goes on, kept in a temporary
// file rather than in memory: a run of 100 000 files would otherwise hold
// 100 000 rows (a map of twelve texts each, over a kilobyte) until its
// reports are written at the end.

#include <QTemporaryFile>
#include <cstddef>
#include <vector>

#include "transfer/run_reports.h"

namespace arkistomo {

class ReportSpool {
public:
    /// The first `keep_in_memory` rows stay in memory: a run of a few
    /// thousand files writes its reports sooner without the round trip
    /// through the file, and its rows take only a few megabytes.
    explicit ReportSpool(std::size_t keep_in_memory = 4096);
    ReportSpool(const ReportSpool&) = delete;
    ReportSpool& operator=(const ReportSpool&) = delete;

    /// Adds a row after the others. Where the temporary file cannot be
    /// made or written (a full or read-only temporary folder) the row is
    /// kept in memory instead: the run goes on, only its memory grows.
    void push_back(const ReportRow& row);
    std::size_t size() const { return file_rows_ + head_.size() + memory_.size(); }
    bool empty() const { return size() == 0; }

    /// Every row in the order added, each with the cells of the report's
    /// columns that are not empty. Throws std::runtime_error when the file
    /// can no longer be read.
    void for_each(const RowVisitor& visit) const;
    /// The rows as the report writers take them.
    RowSource source() const {
        return [this](const RowVisitor& visit) { for_each(visit); };
    }

private:
    void start_spooling();
    bool write_to_file(const QByteArray& bytes);
    void read_file(const RowVisitor& visit) const;

    mutable QTemporaryFile file_;
    std::size_t keep_in_memory_;
    bool spooling_ = false;
    bool file_usable_ = true;
    std::size_t file_rows_ = 0;
    std::vector<ReportRow> head_;    ///< the first rows, before any went to the file
    std::vector<ReportRow> memory_;  ///< the rows after the file failed, in order
};

}  // namespace arkistomo
