#pragma once

#include "common/local_datetime.h"

#include <QString>
#include <optional>

namespace arkistomo {

/// The file's modification time as a naive local date-time, microseconds kept.
std::optional<LocalDateTime> file_modified_local(const QString& path);

}  // namespace arkistomo
