// FragmentIndex — a byte trie of the catalogue keys, scanned leftmost-longest.
#include "game/core/fragment_index.h"

#include <string>

#include "engine/core/regex.h"
#include "engine/core/utf8.h"

// Finds catalogue keys in a text by walking a trie one UTF-8 byte at a time. Keys go in through
// add; scan then asks longest_at at each position, which descends through child, and word_char
// judges the characters around a match. Scanning only reads the trie, so a key is found only by
// scans that run after it was added.
bool FragmentIndex::word_char(char32_t c) {
    if (c == U'_') {
        return true;
    }
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    }
    static const auto word = engine::Regex::compile("^[\\p{L}\\p{Nd}]$");
    return word && word->search(engine::utf8::from_code_points(std::u32string(1, c)));
}

// The root looks its children up in a table by byte; other nodes walk a sibling chain. -1 means no
// child.
int FragmentIndex::child(int node, unsigned char byte) const {
    if (node == 0) {
        return root_ready_ ? root_children_[byte] : -1;
    }
    for (int c = nodes_[static_cast<size_t>(node)].first_child; c >= 0;
         c = nodes_[static_cast<size_t>(c)].next_sibling) {
        if (nodes_[static_cast<size_t>(c)].byte == byte) {
            return c;
        }
    }
    return -1;
}

void FragmentIndex::add(std::string_view key) {
    if (key.empty()) {
        return;
    }
    if (!root_ready_) {
        // Must precede the first lookup, since any entry of 0 or more reads as a child's index.
        root_children_.fill(-1);
        root_ready_ = true;
    }
    int node = 0;
    for (const char ch : key) {
        const auto byte = static_cast<unsigned char>(ch);
        int next = child(node, byte);
        if (next < 0) {
            next = static_cast<int>(nodes_.size());
            TrieNode fresh;
            fresh.byte = byte;
            if (node == 0) {
                root_children_[byte] = next;
            } else {
                fresh.next_sibling = nodes_[static_cast<size_t>(node)].first_child;
                nodes_[static_cast<size_t>(node)].first_child = next;
            }
            nodes_.push_back(fresh);
        }
        node = next;
    }
    if (!nodes_[static_cast<size_t>(node)].terminal) {
        nodes_[static_cast<size_t>(node)].terminal = true;
        ++keys_;
    }
}

// Keeps the last key end passed, so a longer key that fails falls back: with keys ab and abcd,
// text abcx from 0 gives 2.
std::optional<size_t> FragmentIndex::longest_at(std::string_view text, size_t pos) const {
    std::optional<size_t> end;
    int node = 0;
    for (size_t i = pos; i < text.size(); ++i) {
        node = child(node, static_cast<unsigned char>(text[i]));
        if (node < 0) {
            break;
        }
        if (nodes_[static_cast<size_t>(node)].terminal) {
            end = i + 1;
        }
    }
    return end;
}

std::vector<FragmentIndex::Match> FragmentIndex::scan(std::string_view text) const {
    std::vector<Match> matches;
    if (empty()) {
        return matches;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        const std::optional<size_t> end = longest_at(text, pos);
        if (!end) {
            // Skips a whole character, so no attempt starts inside a multi-byte sequence.
            pos += engine::utf8::at(text, pos).length;
            continue;
        }
        const bool first_word = word_char(engine::utf8::at(text, pos).value);
        const bool last_word = word_char(engine::utf8::before(text, *end).value);
        // An edge is glued only with word characters on both sides: key cat is glued in cats, not
        // in "cat.". Glued matches are still reported.
        const bool glued = (first_word && pos > 0 && word_char(engine::utf8::before(text, pos).value)) ||
                           (last_word && *end < text.size() && word_char(engine::utf8::at(text, *end).value));
        matches.push_back({pos, *end, glued});
        // Resuming at the end keeps matches from overlapping.
        pos = *end;
    }
    return matches;
}
