#include "tools/hash_grouping.h"

#include <unordered_map>

#include "tools/average_hash.h"

namespace arkistomo {

namespace {

constexpr int BLOCKS = 4;
constexpr int BLOCK_BITS = 16;

// The bucket of block b with value v: one key for both.
std::uint32_t bucket_key(int block, std::uint64_t hash) {
    const auto value = static_cast<std::uint32_t>((hash >> (BLOCK_BITS * block)) & 0xFFFFu);
    return (static_cast<std::uint32_t>(block) << BLOCK_BITS) | value;
}

class DisjointSets {
public:
    explicit DisjointSets(std::size_t count) : parent_(count) {
        for (std::size_t i = 0; i < count; ++i) parent_[i] = i;
    }

    // Path halving: every visited index is pointed at its grandparent.
    std::size_t find(std::size_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }

    // The root of b goes under the root of a; callers pass the earlier
    // index as a, so a group's root is always its earliest joined root.
    void unite(std::size_t a, std::size_t b) {
        const std::size_t root_a = find(a);
        const std::size_t root_b = find(b);
        if (root_a != root_b) parent_[root_b] = root_a;
    }

private:
    std::vector<std::size_t> parent_;
};

}  // namespace

std::vector<std::vector<std::size_t>> group_similar_hashes(const std::vector<std::uint64_t>& hashes,
                                                           int max_distance) {
    const std::size_t count = hashes.size();
    DisjointSets sets(count);
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> buckets;
    // seen[j] == i + 1 once j has been taken as a candidate of i, so that a
    // hash sharing two blocks with i is still compared only once.
    std::vector<std::size_t> seen(count, 0);

    for (std::size_t i = 0; i < count; ++i) {
        for (int block = 0; block < BLOCKS; ++block) {
            const auto found = buckets.find(bucket_key(block, hashes[i]));
            if (found == buckets.end()) continue;
            for (std::size_t j : found->second) {
                if (seen[j] == i + 1) continue;
                seen[j] = i + 1;
                if (hamming_distance(hashes[i], hashes[j]) <= max_distance) sets.unite(j, i);
            }
        }
        for (int block = 0; block < BLOCKS; ++block) buckets[bucket_key(block, hashes[i])].push_back(i);
    }

    std::vector<std::vector<std::size_t>> by_root(count);
    std::vector<std::size_t> root_order;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t root = sets.find(i);
        if (by_root[root].empty()) root_order.push_back(root);
        by_root[root].push_back(i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t root : root_order)
        if (by_root[root].size() >= 2) groups.push_back(std::move(by_root[root]));
    return groups;
}

}  // namespace arkistomo
