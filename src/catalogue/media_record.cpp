#include "catalogue/media_record.h"

namespace arkistomo {

void count_issue(IssueCounts& counts, const QString& issue) {
    for (auto& [text, count] : counts) {
        if (text == issue) {
            ++count;
            return;
        }
    }
    counts.emplace_back(issue, 1);
}

}  // namespace arkistomo
