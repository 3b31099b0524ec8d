#pragma once
// Reading a few facts out of a large JSON file without building its tree:
// a skimmer sees each value as the parser meets it, keeps what it looks
// for and may stop the parse as soon as it knows enough. The window asks
// such questions about every destination the user types.

#include <QByteArray>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace arkistomo {

class JsonSkimmer : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    enum class Kind { scalar, object, array };

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(value); }
    bool binary(binary_t&) override { return scalar(nullptr); }
    bool start_object(std::size_t) override { return enter(Kind::object); }
    bool start_array(std::size_t) override { return enter(Kind::array); }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool key(string_t& name) override;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override;

    /// True when the parse stopped on text that is not JSON.
    bool failed() const { return failed_; }

protected:
    /// A value begins `depth` levels down (the document itself is 0).
    /// Returning false stops the parse.
    virtual bool element(std::size_t depth, Kind kind) = 0;
    /// A scalar member of the document's own object, with its value.
    virtual bool top_member(const std::string& name, const nlohmann::ordered_json& value) = 0;
    /// The name of the document's member now being read ("" outside one).
    const std::string& top_key() const { return top_key_; }

private:
    bool scalar(const nlohmann::ordered_json& value);
    bool enter(Kind kind);
    bool leave();

    std::size_t depth_ = 0;
    std::string top_key_;
    bool failed_ = false;
};

/// Runs the skimmer over the text. False when the text is not JSON, as far
/// as it was read: a skimmer that stopped early has not seen the rest.
bool skim_json(const QByteArray& text, JsonSkimmer& skimmer);

}  // namespace arkistomo
