#pragma once
// Parsing a large JSON document whose bulk is one array of objects, with
// each of those objects replaced by a smaller form as soon as it has been
// read: the tree of every element never stands in memory at once.
//
// nlohmann's parser callback would do the same, but after every object it
// closes it scans the enclosing array for discarded values, so a list of
// n objects costs n²/2 steps; this parse stays linear.

#include <QByteArray>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace arkistomo {

/// What takes an element's place in the tree.
using ElementPacker = std::function<nlohmann::ordered_json(const nlohmann::ordered_json&)>;

/// The document in `text`, each object directly inside the array that is
/// the value of the top object's member `member` given to `pack` once it is
/// complete and replaced by what `pack` returns. Everything else is kept as
/// parsed. Nothing when the text is not JSON.
std::optional<nlohmann::ordered_json> parse_json_packing_elements(const QByteArray& text,
                                                                  const std::string& member,
                                                                  const ElementPacker& pack);

}  // namespace arkistomo
