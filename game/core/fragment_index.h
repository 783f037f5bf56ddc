// FragmentIndex — finds the catalogue's plain keys inside a longer text, so that the translator can replace
// the ones that stand apart from the words around them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Finds plain catalogue keys inside a longer text, as one alternation of all keys (longest first) would: the
// leftmost position where any key starts, the longest key there, no overlaps. A match glued to a word is
// reported as such; the scan still resumes after it and never retries a shorter key there.
class FragmentIndex {
public:
    struct Match {
        size_t begin = 0;
        size_t end = 0;
        bool glued = false;
    };

    void add(std::string_view key);
    bool empty() const { return keys_ == 0; }
    std::vector<Match> scan(std::string_view text) const;

    // A Unicode letter, a Unicode decimal digit or "_".
    static bool word_char(char32_t c);

private:
    struct TrieNode {
        int first_child = -1;
        int next_sibling = -1;
        unsigned char byte = 0;
        bool terminal = false;
    };
    int child(int node, unsigned char byte) const;
    // The end of the longest key starting at pos, or nothing.
    std::optional<size_t> longest_at(std::string_view text, size_t pos) const;

    std::vector<TrieNode> nodes_{TrieNode{}};
    std::array<int, 256> root_children_{};
    bool root_ready_ = false;
    size_t keys_ = 0;
};
