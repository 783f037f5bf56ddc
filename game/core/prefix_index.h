// PrefixIndex — which of a set of fixed beginnings a text starts with, so that the translator never tries a
// template whose literal start the text lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

class PrefixIndex {
public:
    void add(std::string_view prefix, size_t id);
    // The ids of every added prefix that text starts with (the empty prefix included), ascending.
    std::vector<size_t> starting(std::string_view text) const;

private:
    // (node << 8) | byte -> child node; node 0 is the empty prefix.
    std::unordered_map<uint64_t, uint32_t> edges_;
    std::vector<std::vector<size_t>> ids_{{}};
};
