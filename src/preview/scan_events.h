#pragma once
// Events that the scan worker posts. The window turns them into status
// texts, progress and the preview; the command line into a progress bar.

#include "catalogue/media_record.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

namespace arkistomo {

/// The option values a preview was computed for (16 texts).
using PreviewSignature = QStringList;

struct ScanCollecting { int found = 0; };
struct ScanProgress { int current = 0; int total = 0; };
struct ScanCancelled {};
struct ScanDone {
    std::shared_ptr<ScanResult> result;
    PreviewSignature signature;
};
/// Any worker's unexpected failure; the text already carries the worker's prefix.
struct WorkerError { QString message; };

using ScanEvent = std::variant<ScanCollecting, ScanProgress, ScanCancelled, ScanDone, WorkerError>;
using ScanEventSink = std::function<void(ScanEvent)>;

}  // namespace arkistomo
