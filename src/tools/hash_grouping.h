#pragma once
// Grouping 64-bit image hashes that lie within a few bits of each other.
//
// Comparing every pair grows with the square of the number of images.
// Instead each hash is split into four 16-bit blocks and compared only with
// earlier hashes that agree exactly with it in at least one block (any two
// hashes within 3 bits of each other always do). Joined pairs are merged
// transitively in a disjoint-set forest, so a group may hold members that
// are further apart than the limit.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vocabulary/vocabulary.h"

namespace arkistomo {

/// The groups of two or more indices into `hashes`, pairs being joined at
/// `max_distance` bits or fewer. Members are in index order and groups in
/// the order of their first member.
std::vector<std::vector<std::size_t>> group_similar_hashes(
    const std::vector<std::uint64_t>& hashes, int max_distance = SIMILAR_IMAGE_MAX_DISTANCE);

}  // namespace arkistomo
