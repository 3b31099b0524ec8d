#pragma once

#include <QString>

namespace arkistomo {

/// Path of a document delivered with the program, in the folder that
/// holds the program's own executable.
QString resource_file(const QString& name);

}  // namespace arkistomo
