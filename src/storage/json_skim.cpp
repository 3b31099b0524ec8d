/*
 * Follows the nesting depth and the current top-level key while the SAX parse runs, passing each
 * value to the subclass's element() and top_member() hooks.
 */
#include "storage/json_skim.h"

namespace arkistomo {

bool JsonSkimmer::key(string_t& name) {
    if (depth_ == 1) top_key_ = name;
    return true;
}

bool JsonSkimmer::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    failed_ = true;
    return false;
}

bool JsonSkimmer::scalar(const nlohmann::ordered_json& value) {
    if (!element(depth_, Kind::scalar)) return false;
    return depth_ != 1 || top_member(top_key_, value);
}

bool JsonSkimmer::enter(Kind kind) {
    const bool go_on = element(depth_, kind);
    ++depth_;
    return go_on;
}

bool JsonSkimmer::leave() {
    --depth_;
    if (depth_ == 1) top_key_.clear();
    return true;
}

bool skim_json(const QByteArray& text, JsonSkimmer& skimmer) {
    // The parse's own result is ignored because an early stop also returns false; only failed_
    // tells bad JSON apart.
    nlohmann::ordered_json::sax_parse(text.constData(), text.constData() + text.size(), &skimmer);
    return !skimmer.failed();
}

}  // namespace arkistomo
