#pragma once
// Full Unicode case folding (ß → ss), the one rule for every
// case-insensitive comparison of names and keys.

#include <QString>

namespace arkistomo {

/// Full case folding of the text; QString::toLower would keep ß as is.
QString casefold(const QString& text);

/// True when the two texts are equal after full case folding.
bool casefold_equal(const QString& a, const QString& b);

}  // namespace arkistomo
