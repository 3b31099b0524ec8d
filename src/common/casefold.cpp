/*
 * Folds text case fully with ICU's u_strFoldCase, working directly on QString's UTF-16 data. If
 * ICU reports a failure, it falls back to QString::toLower. casefold_equal compares the two folded
 * forms.
 */
#include "common/casefold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace arkistomo {

QString casefold(const QString& text) {
    if (text.isEmpty()) return text;
    static_assert(sizeof(UChar) == sizeof(char16_t));
    const auto* src = reinterpret_cast<const UChar*>(text.utf16());
    // Full folding can lengthen a text (ß → ss); three times is the bound.
    std::vector<UChar> out(static_cast<std::size_t>(text.size()) * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), src,
                                   static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    // On any ICU failure, such as the buffer being too small, the result is simple lowercasing.
    if (U_FAILURE(status)) return text.toLower();
    // ICU returns the folded length, which can be longer than the input.
    return QString(reinterpret_cast<const QChar*>(out.data()), length);
}

bool casefold_equal(const QString& a, const QString& b) { return casefold(a) == casefold(b); }

}  // namespace arkistomo
