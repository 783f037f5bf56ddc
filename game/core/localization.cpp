// Localization — the translator: catalogue files, the alias and template indexes, the cache and the language.
#include "game/core/localization.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "addons/network/v7_network.h"
#include "engine/core/assets.h"
#include "engine/core/config_file.h"
#include "engine/core/files.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/text/font.h"
#include "game/core/game.h"

using engine::Variant;

namespace {

// 8 MiB (8 × 1,048,576 bytes), passed as the limit to both the file read and the JSON parse.
constexpr size_t MAX_CATALOGUE_BYTES = 8u << 20;

// A printf-style placeholder: "%" with optional flags, width and precision and one of s d i f u x X o,
// or "%%". Scanned by hand; taking flags, digits and precision greedily gives what the regular
// expression gives, as none of them can be a conversion letter.
struct Placeholder {
    // Byte offsets into the scanned text; end is one past the last byte, so the next literal piece
    // starts at end.
    size_t begin;
    size_t end;
    std::string text;
};

// Returns the placeholders left to right without overlap. "%+.1f%% of %s" gives "%+.1f" at 0 to 5,
// "%%" at 5 to 7 and "%s" at 11 to 13; the text between them is left to the caller to cut out.
std::vector<Placeholder> find_placeholders(std::string_view s) {
    std::vector<Placeholder> found;
    auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && std::string_view("-+0#").find(s[j]) != std::string_view::npos) {
            ++j;
        }
        while (digit(j)) {
            ++j;
        }
        // The point is taken only with a digit after it, so "%.f" is plain text and not a
        // placeholder.
        if (j < s.size() && s[j] == '.' && digit(j + 1)) {
            ++j;
            while (digit(j)) {
                ++j;
            }
        }
        if (j < s.size() && std::string_view("sdifuxXo").find(s[j]) != std::string_view::npos) {
            found.push_back({i, j + 1, std::string(s.substr(i, j + 1 - i))});
            i = j + 1;
        } else if (i + 1 < s.size() && s[i + 1] == '%') {
            found.push_back({i, i + 2, "%%"});
            i += 2;
        } else {
            // Steps one byte rather than to j, so a "%" passed over during the attempt still gets
            // its turn: in "%-%s" the first "%" fails and "%s" is found.
            ++i;
        }
    }
    return found;
}

// Makes a literal piece match itself inside a pattern: "(+5)" becomes "\(\+5\)".
std::string escape_literal(std::string_view piece) {
    std::string out;
    for (const char c : piece) {
        if (std::string_view("\\.+*?^$()[]{}|").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The pattern is compiled once, on the first call. If it did not compile the answer would be
// false, and index_key would then keep no templates.
bool has_letter(std::string_view text) {
    static const auto letters = engine::Regex::compile("[A-Za-zĂÂÎȘȚăâîșțА-Яа-я]");
    return letters && letters->search(text);
}

// Two letters in a row: words a reader expects in their own language (a lone key letter or a unit is not).
bool has_words(std::string_view text) {
    static const auto words = engine::Regex::compile("\\p{L}\\p{L}");
    return words && words->search(text);
}

// The texts shown untranslated, across every tree of the process.
struct MissingRecord {
    // Held for every access to texts and seen. The two change together: texts keeps the order of
    // arrival, seen keeps an entry from being added twice.
    std::mutex lock;
    std::vector<std::string> texts;
    std::unordered_set<std::string> seen;
};

MissingRecord& missing_record() {
    static MissingRecord record;
    return record;
}

void record_missing(const std::string& language, const std::vector<std::string>& sources) {
    MissingRecord& record = missing_record();
    const std::lock_guard<std::mutex> held(record.lock);
    for (const std::string& source : sources) {
        std::string entry = language + ": " + source;
        // The limit is tested before the insert, so seen stops growing together with texts once
        // the record is full.
        if (record.texts.size() < Localization::MISSING_LIMIT && record.seen.insert(entry).second) {
            record.texts.push_back(std::move(entry));
        }
    }
}

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

// Tells a text placeholder ("%s", "%-10s") from a numeric one. It decides both the capture group a
// template gets and whether the captured value is itself translated.
bool ends_in_s(const std::string& mark) {
    return !mark.empty() && mark.back() == 's';
}

// The catalogue's rows as the vector the object keeps them in, for access by position.
using RowList = Variant::object_t::Container;

// The catalogue must be an object here. Positions in this vector are what rows_ stores, so rows
// may be appended or overwritten in place, but erasing or reordering them makes those positions
// stale.
RowList& row_list(Variant& catalog) {
    return catalog.get_ref<Variant::object_t&>();
}

const RowList& row_list(const Variant& catalog) {
    return catalog.get_ref<const Variant::object_t&>();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Catalogue and indexes

Localization::Localization() : Node(std::string(CLASS_NAME)), data_root(engine::asset_root()) {}

Localization::~Localization() = default;

// Compares the exact spelling, case included: "zh_CN" is known, "zh" and "zh_cn" are not.
bool Localization::known_language(std::string_view code) {
    return std::find(LANGUAGES.begin(), LANGUAGES.end(), code) != LANGUAGES.end();
}

// Hands out a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> Localization::missing_texts() {
    MissingRecord& record = missing_record();
    const std::lock_guard<std::mutex> held(record.lock);
    return record.texts;
}

void Localization::clear_missing_texts() {
    MissingRecord& record = missing_record();
    const std::lock_guard<std::mutex> held(record.lock);
    record.texts.clear();
    record.seen.clear();
}

// The order decides which text wins, as a later file overrides an earlier one. It is not numeric
// throughout: v50, v49, v48 and v47 are read in that order, so a key found in all four ends with
// the v47 row. The Replace file has to stay first, because it empties whatever was merged before
// it.
const std::vector<Localization::CatalogueFile>& Localization::catalogue_files() {
    static const std::vector<CatalogueFile> files{
        {"data/localization_v44.json", Merge::Replace},
        {"data/localization_v45_operations.json", Merge::WholeRows},
        {"data/localization_v46.json", Merge::WholeRows},
        {"data/localization_v50.json", Merge::WholeRows},
        {"data/localization_v49.json", Merge::WholeRows},
        {"data/localization_v48.json", Merge::WholeRows},
        {"data/localization_v47.json", Merge::WholeRows},
        {"data/localization_v51.json", Merge::WholeRows},
        {"data/localization_v52.json", Merge::WholeRows},
        {"data/localization_v55.json", Merge::WholeRows},
        {"data/localization_v56.json", Merge::WholeRows},
        {"data/localization_v57.json", Merge::ByLanguage},
        {"data/localization_v57_languages.json", Merge::ByLanguage},
        {"data/localization_v59.json", Merge::ByLanguage},
        {"data/localization_v60.json", Merge::ByLanguage},
        {"data/localization_v61.json", Merge::ByLanguage},
        {"data/localization_v62.json", Merge::WholeRows},
        {"data/localization_v63.json", Merge::WholeRows},
        {"data/localization_v77.json", Merge::WholeRows},
        {"data/localization_v80.json", Merge::WholeRows},
    };
    return files;
}

void Localization::merge_file(const std::filesystem::path& path, Merge merge) {
    std::string text;
    Variant parsed;
    // A file that cannot be read or parsed, or whose top level is not an object, leaves the
    // catalogue as it was. That holds for Merge::Replace too, since the clearing comes after this
    // test.
    if (!engine::read_file(path, text, MAX_CATALOGUE_BYTES) ||
        !engine::parse_json(text, parsed, {.max_bytes = MAX_CATALOGUE_BYTES, .max_depth = 8}) || !parsed.is_object()) {
        return;
    }
    if (merge == Merge::Replace) {
        catalog = Variant::object();
        rows_.clear();
    }
    // Taken after the Replace branch, which assigns a new object to catalog; a reference taken
    // earlier would point into the old one.
    RowList& rows = row_list(catalog);
    for (const auto& [key, row] : parsed.items()) {
        if (!row.is_object()) {
            continue; // a row is a map of language codes; anything else is no row
        }
        // For a new key, rows.size() is the position the row is about to get, so the append must
        // follow before anything else grows the vector. A key already indexed keeps its old
        // position, and only its content changes below.
        const auto [at, fresh] = rows_.try_emplace(key, rows.size());
        if (fresh) {
            // The index already says the key is new, so append without the object's own search.
            rows.emplace_back(key, row);
            continue;
        }
        Variant& existing = rows[at->second].second;
        // With a held row {"en": "Play", "ro": "Joc"} and an incoming {"ro": "Start"}, replacing
        // the row loses "en", while ByLanguage keeps "en" and changes just "ro".
        if (merge != Merge::ByLanguage) {
            existing = row;
            continue;
        }
        for (const auto& [language, translated] : row.items()) {
            existing[language] = translated;
        }
    }
}

// Starts from nothing, so it can be called again. The indexes are built once, after the last file,
// because a later file can change the English texts that the aliases come from.
void Localization::load_catalogue() {
    catalog = Variant::object();
    rows_.clear();
    for (const CatalogueFile& file : catalogue_files()) {
        merge_file(data_root / file.path, file.merge);
    }
    build_indexes();
}

// Drops everything derived from the catalogue, cached translations included, and builds it anew.
// The aliases come first because they are indexed as keys too; templates and template_heads_ are
// reset together because the heads hold positions in templates.
void Localization::build_indexes() {
    aliases.clear();
    templates.clear();
    template_heads_ = PrefixIndex();
    fragments = FragmentIndex();
    cache.clear();
    std::vector<std::string> keys;
    for (const auto& [key, row] : catalog.items()) {
        keys.push_back(key);
        const Variant& english = engine::field(row, "en");
        // A row without "en" counts its key as its English text and so gets no alias. A row
        // "BTN_PLAY" with "en": "Play" makes "Play" an alias of "BTN_PLAY". A text that is itself
        // a key gets no alias, so it reaches its own row, and when two rows share an English text
        // the first one in the catalogue has it.
        const std::string text = english.is_null() ? key : engine::to_text(english);
        // An empty English entry is no English form: as an alias it would translate every empty field.
        if (!text.empty() && !rows_.contains(text) && !aliases.contains(text)) {
            aliases.emplace(text, key);
        }
    }
    for (const auto& [text, key] : aliases) {
        keys.push_back(text);
    }
    // Longest first, each length counted once rather than at every comparison.
    std::vector<std::pair<size_t, const std::string*>> order;
    // The pairs point into keys, so keys must not grow from here on.
    order.reserve(keys.size());
    for (const std::string& key : keys) {
        order.emplace_back(engine::utf8::length(key), &key);
    }
    // apply_template takes the first template that matches, so the more specific one should come
    // first. "Level 3: Cave" fits both "Level %d: %s" (12 characters) and "Level %s" (8); the
    // longer one, tried first, captures the number and the name separately.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [length, key] : order) {
        index_key(*key);
    }
    // Until this is set, translate_uncached gives back its source unchanged.
    indexed_ = true;
}

// Files a key as a template, as a fragment or as neither. "Level %d of %s" becomes a template with
// the pattern "^Level ([+-]?\d+(?:[.,]\d+)?) of (.+?)\z" and the pieces "Level ", " of " and "". A
// key left out of both indexes is still translated when it is the whole text, through row_value.
void Localization::index_key(const std::string& key) {
    const std::vector<Placeholder> marks = find_placeholders(key);
    const bool fills_values =
        std::any_of(marks.begin(), marks.end(), [](const Placeholder& p) { return p.text != "%%"; });
    if (!fills_values) {
        // A one-character or blank key is not searched for inside longer texts, and neither is one
        // containing "%%".
        if (marks.empty() && engine::utf8::length(key) >= 2 && !blank(key)) {
            fragments.add(key);
        }
        return;
    }
    std::string literal;
    std::string pattern = "^";
    std::vector<std::string> kept;
    std::vector<std::string> pieces(1);
    size_t at = 0;
    for (const Placeholder& mark : marks) {
        const std::string_view piece = std::string_view(key).substr(at, mark.begin - at);
        literal += piece;
        pattern += escape_literal(piece);
        pieces.back() += piece;
        at = mark.end;
        kept.push_back(mark.text);
        // "%%" has no capture group and does not end the piece, but it stays in marks, so
        // apply_template has to step over it when pairing marks with groups. "%d%% of %s" has
        // three marks, two groups and the pieces "", "% of " and "".
        if (mark.text == "%%") {
            pattern += "%";
            pieces.back() += '%';
            continue;
        }
        // The text group is lazy and ends at the first place where the rest fits: "%s: %s" on "A:
        // B: C" captures "A" and "B: C". The numeric group takes "-3", "1.5" and "1,5" but not
        // "1,234.5". Its inner group does not capture, which keeps one group for each value.
        pattern += ends_in_s(mark.text) ? "(.+?)" : "([+-]?\\d+(?:[.,]\\d+)?)";
        pieces.emplace_back();
    }
    const std::string_view tail = std::string_view(key).substr(at);
    literal += tail;
    pattern += escape_literal(tail);
    pieces.back() += tail;
    // \z rather than $: a text with a trailing line break is not the template's text.
    pattern += "\\z";
    if (!has_letter(literal)) {
        return; // a bare number layout such as "%d / %d" is neither a template nor a fragment
    }
    if (auto re = engine::Regex::compile(pattern)) {
        // The head is stored with the position the template is about to take, so this precedes the
        // push_back, which also moves pieces away.
        template_heads_.add(pieces.front(), templates.size());
        templates.push_back({key, std::move(*re), std::move(kept), std::move(pieces)});
    }
}

bool Localization::Template::may_match(std::string_view text) const {
    // A template has at least one placeholder that takes a value, hence at least two pieces, so
    // head and tail are separate entries. The size test below keeps them from overlapping in a
    // short text.
    const std::string& head = pieces.front();
    const std::string& tail = pieces.back();
    if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail)) {
        return false;
    }
    // Between head and tail, each inner piece found leftmost after the one before, with a byte of capture
    // before it: when re matches, every piece sits at or after where this finds it.
    const std::string_view middle = text.substr(0, text.size() - tail.size());
    size_t at = head.size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        // Starting at at + 1 leaves a byte for the capture. With the pieces "Level ", " of " and
        // "", the text "Level 3 of Cave" has at = 6, finds " of " at 7 and goes on from 11, before
        // the end at 15. Between adjacent placeholders the piece is empty and is found at at + 1
        // itself.
        const size_t found = middle.find(pieces[i], at + 1);
        if (found == std::string_view::npos) {
            return false;
        }
        at = found + pieces[i].size();
    }
    return at < middle.size();
}

// ---------------------------------------------------------------------------------------------------------
// Translation

std::optional<std::string> Localization::row_value(const std::string& source) const {
    // A source may be a catalogue key or the English text of a row; the alias leads from the
    // second to the first.
    const auto alias = aliases.find(source);
    const std::string& key = alias != aliases.end() ? alias->second : source;
    const Variant* row = find_row(key);
    if (row == nullptr) {
        return std::nullopt;
    }
    // The current language comes first, then English, skipping empty entries: in "ro", a row
    // {"en": "Play", "ro": ""} gives "Play". If neither has text the source itself is returned,
    // while nullopt is kept for "no such row", which lets the caller go on to templates.
    for (const std::string& language : {locale, std::string("en")}) {
        if (const Variant& entry = engine::field(*row, language); entry.is_string() || engine::is_number(entry)) {
            if (std::string text = engine::to_text(entry); !text.empty()) {
                return text;
            }
        }
    }
    return source;
}

// The stored position is trusted only if the row there still carries the key. The pointer returned
// leads into catalog and lasts until its rows are changed.
const Variant* Localization::find_row(const std::string& key) const {
    const auto at = rows_.find(key);
    if (at == rows_.end() || !catalog.is_object()) {
        return nullptr;
    }
    if (const RowList& rows = row_list(catalog); at->second < rows.size() && rows[at->second].first == key) {
        return &rows[at->second].second;
    }
    // Someone rewrote the catalogue after loading: its own search is still right.
    const auto row = catalog.find(key);
    return row != catalog.end() ? &*row : nullptr;
}

std::string Localization::value(const std::string& source) const {
    return row_value(source).value_or(source);
}

// Looks at the current language alone, without the English fallback of row_value. Where row_value
// has an answer and this says false, the text was shown untranslated, which is what the callers
// record.
bool Localization::has_language(const std::string& source) const {
    const auto alias = aliases.find(source);
    const Variant* row = find_row(alias != aliases.end() ? alias->second : source);
    if (row == nullptr) {
        return false;
    }
    const Variant& entry = engine::field(*row, locale);
    return (entry.is_string() || engine::is_number(entry)) && !engine::to_text(entry).empty();
}

// The list may hold empty and repeated names; replace_fragments passes over the empty ones.
std::vector<std::string> Localization::player_names() const {
    std::vector<std::string> names;
    if (const Game* game = engine::find<Game>(get_tree()); game != nullptr) {
        names.push_back(game->player_name);
    }
    if (const auto* network = engine::find<V7Network>(get_tree())) {
        for (const auto& peer : network->players) {
            names.push_back(engine::text_field(peer.second, "display_name"));
            names.push_back(engine::text_field(peer.second, "name"));
        }
    }
    return names;
}

bool Localization::is_player_name(const std::string& text) const {
    if (const Game* game = engine::find<Game>(get_tree()); game != nullptr && game->player_name == text) {
        return true;
    }
    const auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr) {
        return false;
    }
    return std::any_of(network->players.begin(), network->players.end(), [&](const auto& peer) {
        return engine::text_field(peer.second, "display_name") == text ||
               engine::text_field(peer.second, "name") == text;
    });
}

std::string Localization::t(const Variant& source) {
    return t(source.is_string() ? source.get_ref<const std::string&>() : engine::to_text(source, source.dump()));
}

std::string Localization::translate(const std::string& source) const {
    // The cache and the indexes are the only state t touches; a const holder may still translate.
    return const_cast<Localization*>(this)->t(source);
}

std::string Localization::t(const std::string& source) {
    if (const auto hit = cache.find(source); hit != cache.end()) {
        return hit->second;
    }
    // A player's name is shown as written even if the catalogue has the same word. It is not
    // cached, so the word is translated again once no player bears it.
    if (is_player_name(source)) {
        return source;
    }
    // One Pass serves the whole text with its nested captures, so the bounds apply to their sum.
    Pass pass;
    std::string output = translate_within(source, pass);
    // Running out discards the partial output and the misses gathered so far. The unchanged source
    // is still cached below, so the same text is not worked through again at the next call.
    if (pass.exhausted) {
        output = source; // a text the rules cannot finish stays as it is
    } else if (records_missing_ && !pass.untranslated.empty()) {
        record_missing(locale, pass.untranslated);
    }
    // The whole cache goes at once, with no ordering by age. As the test comes before the insert,
    // it can reach CACHE_LIMIT + 1 entries.
    if (cache.size() > CACHE_LIMIT) {
        cache.clear();
    }
    cache.emplace(source, output);
    return output;
}

std::string Localization::translate_within(const std::string& source, Pass& pass) {
    // bytes grows only by sizes that passed this test, so the subtraction cannot wrap. With 16,000
    // of the 16,384 bytes used, a 500-byte capture exceeds the 384 left. Captures count again on
    // top of the text they came from.
    if (source.size() > MAX_TRANSLATED_BYTES - pass.bytes) {
        pass.exhausted = true;
    }
    if (pass.exhausted) {
        return source;
    }
    pass.bytes += source.size();
    return translate_uncached(source, pass);
}

std::string Localization::translate_uncached(const std::string& source, Pass& pass) {
    if (!indexed_) {
        return source;
    }
    // An exact row comes before templates, and templates before fragments; the first that answers
    // ends the search.
    if (auto direct = row_value(source)) {
        if (!has_language(source)) {
            pass.untranslated.push_back(source);
        }
        return *direct;
    }
    if (auto filled = apply_template(source, pass)) {
        return *filled;
    }
    // apply_template returns nullopt both when nothing matched and when a bound was hit; the flag
    // tells the two apart.
    return pass.exhausted ? source : replace_fragments(source, pass);
}

std::optional<std::string> Localization::apply_template(const std::string& source, Pass& pass) {
    // Only templates whose first piece starts the source can match; tried in index order all the same.
    for (const size_t index : template_heads_.starting(source)) {
        const Template& entry = templates[index];
        if (!entry.may_match(source)) {
            continue;
        }
        const auto groups = entry.re.match(source);
        if (!groups) {
            continue;
        }
        // Tested only after a match, so templates that do not fit cost no depth. Depths 0 to 7 may
        // be filled; a match at depth 8 gives up on the whole text.
        if (pass.depth == MAX_NESTED_TEMPLATES) {
            pass.exhausted = true;
            return std::nullopt;
        }
        std::vector<std::string> captures;
        // Group 0 is the whole match, so values start at 1. For "%d%% of %s" the marks 0 and 2
        // take groups 1 and 2, and mark 1 takes none.
        for (size_t mark = 0, group = 1; mark < entry.marks.size(); ++mark) {
            if (entry.marks[mark] == "%%") {
                continue;
            }
            std::string capture = group < groups->size() ? (*groups)[group] : "";
            ++group;
            // Numbers and player names stay as captured. Requiring the capture to be shorter than
            // the source makes each nested step work on less text.
            if (ends_in_s(entry.marks[mark]) && capture.size() < source.size() && !is_player_name(capture)) {
                ++pass.depth;
                capture = translate_within(capture, pass);
                --pass.depth;
                if (pass.exhausted) {
                    return std::nullopt;
                }
            }
            captures.push_back(std::move(capture));
        }
        if (!has_language(entry.source)) {
            pass.untranslated.push_back(entry.source);
        }
        // The template may have been indexed under an English text; value follows the alias to its
        // row and falls back to English.
        const std::string pattern = value(entry.source);
        std::string out;
        size_t at = 0;
        size_t next = 0;
        // Values go in by position, so a translation must keep the source's order. They are
        // already formatted text: flags, width and precision in the translation have no effect.
        // With "Nivelul %d din %s", "Level 3 of Cave" becomes "Nivelul 3 din " and the translated
        // capture.
        for (const Placeholder& mark : find_placeholders(pattern)) {
            out.append(pattern, at, mark.begin - at);
            if (mark.text == "%%") {
                out += '%';
            } else if (next < captures.size()) {
                out += captures[next++];
            } else {
                out += mark.text; // a translation with more placeholders than the source keeps the extra ones
            }
            at = mark.end;
        }
        out.append(pattern, at);
        return out;
    }
    return std::nullopt;
}

std::string Localization::replace_fragments(const std::string& source, Pass& pass) const {
    std::string out;
    // The text outside the fragments translated, pieces kept apart so that no two join into a word.
    std::string rest;
    size_t at = 0;
    // The copying relies on matches that come in ascending order without overlap. A glued match
    // does not move at, so its letters are copied unchanged with the next stretch and count as
    // untranslated in rest.
    for (const FragmentIndex::Match& match : fragments.scan(source)) {
        if (match.glued) {
            continue;
        }
        out.append(source, at, match.begin - at);
        rest.append(source, at, match.begin - at).push_back(' ');
        std::string fragment = source.substr(match.begin, match.end - match.begin);
        out += value(fragment);
        if (!has_language(fragment)) {
            pass.untranslated.push_back(std::move(fragment));
        }
        at = match.end;
    }
    out.append(source, at);
    rest.append(source, at);
    // With "Gold" as a fragment, "Gold: 5" leaves no words over, while "Gold earned" leaves
    // "earned" and the whole source is recorded. Names are collected only once words remain, which
    // spares ordinary texts that work.
    if (records_missing_ && has_words(rest)) {
        // A player's name inside a composed text stays as the player wrote it.
        for (const std::string& name : player_names()) {
            for (size_t found = name.empty() ? std::string::npos : rest.find(name); found != std::string::npos;
                 found = rest.find(name, found + 1)) {
                rest.replace(found, name.size(), " ");
            }
        }
        if (has_words(rest)) {
            pass.untranslated.push_back(source);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Language

bool Localization::set_locale(const std::string& code) {
    if (!known_language(code)) {
        return false;
    }
    if (code == locale) {
        return true;
    }
    // The file is written from an empty config, so it holds this one setting. Writing comes before
    // switching: if it fails, the running language stays as it was.
    engine::ConfigFile config;
    config.set_value("language", "locale", code);
    const std::filesystem::path path = engine::user_path(CONFIG);
    if (path.empty() || !engine::write_atomic(path, config.to_text())) {
        return false;
    }
    return load_profile_language(code);
}

// Switches the language for this run without saving it; set_locale saves first and then ends here.
bool Localization::load_profile_language(const std::string& code) {
    if (!known_language(code)) {
        return false;
    }
    if (code == locale) {
        return true;
    }
    locale = code;
    // Cache entries are keyed by source alone, without the language, so they must go before a node
    // is shown again.
    cache.clear();
    // The live nodes are gathered first, so a change to watched during an update cannot upset the
    // iteration.
    std::vector<engine::Node*> alive;
    for (const auto& [id, ref] : watched) {
        if (engine::Node* node = ref.get()) {
            alive.push_back(node);
        }
    }
    for (engine::Node* node : alive) {
        update_node(node);
    }
    // Emitted last, so listeners find the new locale in place and the watched nodes already
    // updated.
    language_changed.emit();
    return true;
}

void Localization::_enter_tree() {
    engine::SceneTree* tree = get_tree();
    display_font = engine::default_font();
    if (tree->headless()) {
        return; // the server only ever handles source texts
    }
    // Must precede the language and the scan, both of which can lead to translating.
    load_catalogue();
    records_missing_ = data_root == engine::asset_root();
    engine::ConfigFile config;
    if (const std::filesystem::path path = engine::user_path(CONFIG); !path.empty()) {
        config.load(path); // an unreadable setting leaves "en"
        // An unknown code is refused and leaves the locale as it was.
        load_profile_language(engine::to_text(config.get_value("language", "locale", "en"), "en"));
    }
    added_id_ = tree->node_added.connect(life(), [this](engine::Node* node) { watch(node); });
    removed_id_ = tree->node_removed.connect(life(), [this](engine::Node* node) { unwatch(node); });
    // Nodes already in the tree are covered by this scan, later ones by the signals connected
    // above.
    scan(tree->root());
}

void Localization::_exit_tree() {
    // Both ids are set together and stay 0 in a headless tree, so one test covers the pair.
    // Resetting them keeps a second exit from disconnecting again.
    if (added_id_ != 0) {
        get_tree()->node_added.disconnect(added_id_);
        get_tree()->node_removed.disconnect(removed_id_);
        added_id_ = removed_id_ = 0;
    }
    watched.clear();
}
