// PrefixIndex — a byte trie of the prefixes, each node holding the ids that end there.
#include "game/core/prefix_index.h"

#include <algorithm>

void PrefixIndex::add(std::string_view prefix, size_t id) {
    uint32_t node = 0;
    for (const char ch : prefix) {
        // The unsigned cast keeps a byte above 127 from spreading into the node's bits. Node 3 and
        // byte 97 give 3 * 256 + 97 = 865.
        const uint64_t edge = (uint64_t{node} << 8) | static_cast<unsigned char>(ch);
        // A new child takes the next free index of ids_, so its list must be appended at once.
        const auto [at, fresh] = edges_.try_emplace(edge, static_cast<uint32_t>(ids_.size()));
        if (fresh) {
            ids_.emplace_back();
        }
        node = at->second;
    }
    ids_[node].push_back(id);
}

std::vector<size_t> PrefixIndex::starting(std::string_view text) const {
    std::vector<size_t> found = ids_.front();
    uint32_t node = 0;
    for (const char ch : text) {
        const auto at = edges_.find((uint64_t{node} << 8) | static_cast<unsigned char>(ch));
        if (at == edges_.end()) {
            break;
        }
        node = at->second;
        found.insert(found.end(), ids_[node].begin(), ids_[node].end());
    }
    // Ids were gathered by prefix length, not by value.
    std::sort(found.begin(), found.end());
    return found;
}
