#include "storage/json_element_packing.h"

#include <exception>
#include <vector>

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

/// Builds the tree the way nlohmann's own parser does, with a stack of the
/// containers still open; a closed element of the chosen array is packed
/// in place, where the stack still points at it.
class PackingBuilder : public nlohmann::json_sax<json> {
public:
    PackingBuilder(json& root, std::string member, const ElementPacker& pack)
        : root_(root), member_(std::move(member)), pack_(pack) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override {
        if (open_.size() == 1) packing_ = in_member_;
        return open(json::array());
    }
    bool key(string_t& name) override {
        if (open_.size() == 1) in_member_ = name == member_;
        pending_key_ = std::move(name);
        return true;
    }
    bool end_object() override {
        json* closed = open_.back();
        open_.pop_back();
        if (packing_ && open_.size() == 2) *closed = pack_(*closed);
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        if (open_.size() == 1) packing_ = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    /// Puts a value where the parse stands: the document itself, the next
    /// element of an open array or the member of the last key.
    json* place(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        json& slot = container[pending_key_];
        slot = std::move(value);
        return &slot;
    }

    bool add(json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(json&& container) {
        open_.push_back(place(std::move(container)));
        return true;
    }

    json& root_;
    const std::string member_;
    const ElementPacker& pack_;
    std::vector<json*> open_;
    std::string pending_key_;
    bool in_member_ = false;  ///< the top object's last key was `member_`
    bool packing_ = false;    ///< the array open at depth 2 is `member_`'s
};

}  // namespace

std::optional<json> parse_json_packing_elements(const QByteArray& text, const std::string& member,
                                                const ElementPacker& pack) {
    json root;
    PackingBuilder builder(root, member, pack);
    try {
        if (!json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;  // nlohmann's own checks (depth, numbers) and memory
    }
    return root;
}

}  // namespace arkistomo
