#include "catalogue/media_record.h"

#include "catalogue/media_discovery.h"

namespace arkistomo {

QString MediaRecord::group_key() const {
    return group_key_from_source ? media_group_key_resolved(source) : group_key_text;
}

void MediaRecord::set_group_key(const QString& key) {
    // A stored key that is the source's own costs no room either.
    group_key_from_source = !key.isEmpty() && key == media_group_key_resolved(source);
    group_key_text = group_key_from_source ? QString() : key;
}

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
