// Every text the game shows has a catalogue row in each of the eight languages. Statically: the literals the
// code hands to the translator's routes (the screens' labels and buttons, set_text and set_field, t, notices,
// dialogue, modal headings, option items, tooltips, 3D signs) and the shown fields of data/game.json. At run
// time: the translator of a game with a display records each text it could not give in the current language.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/core/assets.h"
#include "engine/core/json.h"
#include "engine/core/regex.h"
#include "engine/core/scene_tree.h"
#include "game/core/localization.h"
#include "tests/support/test_env.h"
#include "tests/support/text_file.h"

using engine::Variant;

namespace {

// A shown text and where it was found.
struct Shown {
    std::string text;
    std::string where;
};

struct Token {
    enum class Kind { Word, String, Punct } kind;
    std::string text;
    int line;
};

// The tokens of a C++ file that matter here: words, string literals (escapes resolved, adjacent literals
// joined) and single punctuation characters. Comments, preprocessor lines and character literals are skipped.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    int line = 1;
    bool line_start = true;
    size_t i = 0;
    auto word_char = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    auto add_string = [&](std::string text) {
        if (!out.empty() && out.back().kind == Token::Kind::String) {
            out.back().text += text;
        } else {
            out.push_back({Token::Kind::String, std::move(text), line});
        }
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (c == '#' && line_start) {
            while (i < s.size() && s[i] != '\n') {
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
            }
        } else if (s.substr(i, 2) == "//") {
            i = std::min(s.find('\n', i), s.size());
        } else if (s.substr(i, 2) == "/*") {
            const size_t end = std::min(s.find("*/", i + 2), s.size() - 2) + 2;
            line += static_cast<int>(
                std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(end), '\n'));
            i = end;
        } else if (s.substr(i, 2) == "R\"") {
            const size_t open = s.find('(', i);
            const std::string close =
                open == std::string_view::npos ? "" : ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            const size_t end = open == std::string_view::npos ? open : s.find(close, open);
            if (end == std::string_view::npos) {
                break; // an unterminated raw literal runs to the end of the file
            }
            add_string(std::string(s.substr(open + 1, end - open - 1)));
            line += static_cast<int>(
                std::count(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(end), '\n'));
            i = end + close.size();
        } else if (c == '"' || c == '\'') {
            std::string text;
            size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') {
                if (s[j] == '\\' && j + 1 < s.size()) {
                    const char e = s[j + 1];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    j += 2;
                } else {
                    text += s[j++];
                }
            }
            if (c == '"') {
                add_string(std::move(text));
            }
            i = j + 1;
        } else if (word_char(c)) {
            size_t j = i;
            // A digit separator (1'000) stays inside its number.
            while (j < s.size() && (word_char(s[j]) || (s[j] == '\'' && j + 1 < s.size() &&
                                                        std::isdigit(static_cast<unsigned char>(s[j - 1])) != 0 &&
                                                        std::isdigit(static_cast<unsigned char>(s[j + 1])) != 0))) {
                ++j;
            }
            out.push_back({Token::Kind::Word, std::string(s.substr(i, j - i)), line});
            i = j;
        } else {
            out.push_back({Token::Kind::Punct, std::string(1, c), line});
            ++i;
        }
        if (c != '\n' && std::isspace(static_cast<unsigned char>(c)) == 0) {
            line_start = false;
        }
    }
    return out;
}

// Calls whose text arguments reach a shown field through the translator.
const std::set<std::string>& routes() {
    static const std::set<std::string> names{
        "say",        "label",        "button",        "set_text",        "set_field",    "t",
        "open_modal", "dialogue",     "add_option",    "set_placeholder", "notify",       "show_text",
        "sign_at",    "marker_label", "floating_text", "fixed_label",     "show_tooltip",
    };
    return names;
}

bool upper_name(const std::string& word) {
    return !word.empty() && std::isupper(static_cast<unsigned char>(word[0])) != 0 &&
           std::all_of(word.begin(), word.end(), [](char c) {
               return std::isupper(static_cast<unsigned char>(c)) != 0 ||
                      std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '_';
           });
}

// A Romanian text, other than one lowercase word (a keyword the code looks for in a text).
bool romanian(const std::string& text) {
    static const auto letters = engine::Regex::compile("[ăâîșțşţĂÂÎȘȚŞŢ]");
    static const auto keyword = engine::Regex::compile("^\\p{Ll}+$");
    return letters->search(text) && !keyword->search(text);
}

// A constant holding a player's own text (the name a new player starts with), never translated.
bool player_text(const std::string& name) {
    return name.ends_with("PLAYER_NAME");
}

// Whether a literal reads as text for a player rather than an id, a key, a file, a colour or a node name.
bool reads_as_text(const std::string& text) {
    static const auto words = engine::Regex::compile("\\p{L}\\p{L}");
    static const auto code = engine::Regex::compile(
        "^(?:[a-z0-9_.:/+-]+|#?[0-9a-fA-F]{6,8}|v\\d+_\\S*|[\\w/.-]+\\.(?:json|png|cfg|ogg|wav|glb|txt|tmp|bak)|"
        "[A-Z][A-Za-z0-9]*[a-z][A-Z][A-Za-z0-9]*|[A-Z]+\\d+[A-Z0-9]*|QN\\w+)$");
    return words->search(text) && !code->search(text);
}

// The shown literals of the C++ files under the folders of root.
std::vector<Shown> code_texts(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::vector<Token>>> files;
    for (const char* folder : {"game", "app"}) {
        if (!std::filesystem::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
                files.emplace_back(std::filesystem::relative(entry.path(), root).string(),
                                   tokenize(testing_env::read_text(entry.path())));
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Named constants with literal values (a list's every literal) by name, with the file of each definition,
    // and the classes and namespaces each file declares: a qualified name is looked up in its class's files.
    struct Definition {
        std::string path;
        std::vector<std::string> values;
    };
    std::map<std::string, std::vector<Definition>> constants;
    std::map<std::string, std::set<std::string>> declares;
    for (const auto& [path, tokens] : files) {
        for (size_t i = 0; i + 2 < tokens.size(); ++i) {
            if (tokens[i].text == "class" || tokens[i].text == "struct" || tokens[i].text == "namespace") {
                declares[path].insert(tokens[i + 1].text);
            }
            size_t at = i + 1;
            if (tokens[at].text == "[" && at + 2 < tokens.size() && tokens[at + 1].text == "]") {
                at += 2;
            }
            if (tokens[i].kind != Token::Kind::Word || !upper_name(tokens[i].text) || at + 1 >= tokens.size()) {
                continue;
            }
            Definition definition{path, {}};
            if (tokens[at].text == "=" && tokens[at + 1].kind == Token::Kind::String) {
                definition.values.push_back(tokens[at + 1].text);
            } else if (tokens[at].text == "{" || (tokens[at].text == "=" && tokens[at + 1].text == "{")) {
                for (size_t j = tokens[at].text == "{" ? at + 1 : at + 2;
                     j < tokens.size() && tokens[j].text != "}" && tokens[j].text != ";"; ++j) {
                    if (tokens[j].kind == Token::Kind::String) {
                        definition.values.push_back(tokens[j].text);
                    }
                }
            }
            if (!definition.values.empty()) {
                constants[tokens[i].text].push_back(std::move(definition));
            }
        }
    }
    // The values a constant named in a file stands for: its definitions in that file, else in the files
    // declaring its qualifier, else all of them.
    auto values_of = [&](const std::vector<Token>& tokens, size_t at, const std::string& path) {
        const std::vector<Definition>& all = constants.at(tokens[at].text);
        std::vector<const Definition*> chosen;
        const bool qualified = at >= 3 && tokens[at - 1].text == ":" && tokens[at - 2].text == ":";
        for (const Definition& d : all) {
            if (qualified ? declares[d.path].contains(tokens[at - 3].text) : d.path == path) {
                chosen.push_back(&d);
            }
        }
        if (chosen.empty()) {
            for (const Definition& d : all) {
                chosen.push_back(&d);
            }
        }
        std::vector<std::string> values;
        for (const Definition* d : chosen) {
            values.insert(values.end(), d->values.begin(), d->values.end());
        }
        return values;
    };
    std::vector<Shown> found;
    auto take = [&](const std::string& text, const std::string& path, int line) {
        if (reads_as_text(text)) {
            found.push_back({text, path + ":" + std::to_string(line)});
        }
    };
    auto take_argument = [&](const std::vector<Token>& tokens, size_t at, const std::string& path) {
        const Token& token = tokens[at];
        if (token.kind == Token::Kind::String) {
            take(token.text, path, token.line);
        } else if (token.kind == Token::Kind::Word && upper_name(token.text) && constants.contains(token.text) &&
                   !player_text(token.text)) {
            for (const std::string& value : values_of(tokens, at, path)) {
                take(value, path, token.line);
            }
        }
    };
    for (const auto& [path, tokens] : files) {
        // Romanian is written for players only: a literal holding a Romanian letter is shown wherever it goes
        // (the translator's own letter classes aside).
        for (const Token& token : tokens) {
            if (token.kind == Token::Kind::String && romanian(token.text) &&
                !path.starts_with("game/core/localization")) {
                take(token.text, path, token.line);
            }
        }
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            const Token& name = tokens[i];
            if (name.kind == Token::Kind::Word && name.text == "tooltip_text" && tokens[i + 1].text == "=" &&
                i + 2 < tokens.size()) {
                take_argument(tokens, i + 2, path);
            }
            if (name.kind != Token::Kind::Word || !routes().contains(name.text) || tokens[i + 1].text != "(") {
                continue;
            }
            int depth = 0;
            for (size_t j = i + 1; j < tokens.size(); ++j) {
                depth += tokens[j].text == "(" ? 1 : tokens[j].text == ")" ? -1 : 0;
                if (depth == 0) {
                    break;
                }
                take_argument(tokens, j, path);
            }
        }
    }
    return found;
}

// The shown fields of the game data file: item, recipe, gear, creature, shop and skill names, skill
// descriptions and trees, era names, objectives and element effects.
std::vector<Shown> data_texts(const std::filesystem::path& root) {
    Variant data;
    EXPECT_TRUE(engine::parse_json(testing_env::read_text(root / "data/game.json"), data));
    std::vector<Shown> found;
    auto take = [&](const Variant& value, const std::string& where) {
        if (value.is_string() && reads_as_text(value.get<std::string>())) {
            found.push_back({value.get<std::string>(), "data/game.json " + where});
        }
    };
    for (const auto& [id, name] : engine::field(data, "items").items()) {
        take(name, "items." + id);
    }
    for (const char* list : {"recipes", "equipment_recipes", "shop"}) {
        for (const Variant& row : engine::field(data, list)) {
            take(engine::field(row, "name"), list);
        }
    }
    for (const char* table : {"weapons", "armors", "creatures"}) {
        for (const auto& [id, row] : engine::field(data, table).items()) {
            take(engine::field(row, "name"), std::string(table) + "." + id);
        }
    }
    for (const Variant& skill : engine::field(data, "skills")) {
        for (const char* key : {"name", "description", "tree"}) {
            take(engine::field(skill, key), std::string("skills.") + key);
        }
    }
    for (const char* list : {"eras", "objectives"}) {
        for (const Variant& text : engine::field(data, list)) {
            take(text, list);
        }
    }
    for (const auto& [id, row] : engine::field(data, "v7_elements").items()) {
        take(engine::field(row, "gameplay"), "v7_elements." + id);
    }
    return found;
}

// A piece of a composed text without the spaces and bullets that join it to the next piece.
std::string trimmed(const std::string& text) {
    static const std::regex ends("^(?:\\s|•)+|(?:\\s|•)+$");
    return std::regex_replace(text, ends, "");
}

// The languages a row lacks (all of them for a text with no row). A text that is only a piece of a composed
// one is covered by the template that holds it.
std::vector<std::string> missing_languages(const Localization& loc, const std::string& shown) {
    // A format's length modifiers ("%lld") are gone once it is filled: the row's key has the plain placeholder.
    static const std::regex length_modifier("%([-+0#]*\\d*(?:\\.\\d+)?)(?:hh|h|ll|l|z|j|t)([diuxXo])");
    const std::string text = std::regex_replace(shown, length_modifier, "%$1$2");
    const Variant* row = nullptr;
    for (const std::string& key : {text, trimmed(text)}) {
        const auto alias = loc.aliases.find(key);
        const std::string& source = alias != loc.aliases.end() ? alias->second : key;
        if (const auto it = loc.catalog.find(source); it != loc.catalog.end()) {
            row = &*it;
            break;
        }
    }
    if (row == nullptr) {
        const std::string piece = trimmed(text);
        for (const Localization::Template& entry : loc.templates) {
            if (!piece.empty() && entry.source.find(piece) != std::string::npos) {
                row = &loc.catalog[entry.source];
                break;
            }
        }
    }
    std::vector<std::string> missing;
    for (const char* language : Localization::LANGUAGES) {
        const Variant* entry = row != nullptr ? &engine::field(*row, language) : nullptr;
        if (entry == nullptr || !entry->is_string() || entry->get<std::string>().empty()) {
            missing.emplace_back(language);
        }
    }
    return missing;
}

// One line per shown text lacking a language: where it is, the text and the languages it lacks.
std::string coverage_report(const Localization& loc, const std::vector<Shown>& shown) {
    std::string report;
    std::set<std::string> told;
    for (const Shown& item : shown) {
        const std::vector<std::string> missing = missing_languages(loc, item.text);
        if (missing.empty() || !told.insert(item.text).second) {
            continue;
        }
        std::string languages;
        for (const std::string& language : missing) {
            languages += (languages.empty() ? "" : ", ") + language;
        }
        report += "\n  " + item.where + ": \"" + item.text + "\" has no row in " +
                  (missing.size() == Localization::LANGUAGES.size() ? "any language" : languages);
    }
    return report;
}

std::vector<Shown> shown_texts(const std::filesystem::path& root) {
    std::vector<Shown> shown = code_texts(root);
    const std::vector<Shown> data = data_texts(root);
    shown.insert(shown.end(), data.begin(), data.end());
    return shown;
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class LocalizationCoverage : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    engine::SceneTree tree;
    Localization* loc = tree.add_autoload(std::make_unique<Localization>());
};

TEST_F(LocalizationCoverage, EveryShownTextOfTheCodeAndTheGameDataHasEachLanguage) {
    loc->load_catalogue();
    const std::vector<Shown> shown = shown_texts(engine::asset_root());
    ASSERT_GT(shown.size(), 300u) << "the scan finds the game's texts";
    const std::string report = coverage_report(*loc, shown);
    EXPECT_TRUE(report.empty()) << "Shown texts without a catalogue row in every language:" << report;
}

TEST_F(LocalizationCoverage, APlantedTextWithoutRowsIsNamedWithTheLanguagesItLacks) {
    testing_env::TempDir root;
    write(root.path() / "game/planted.cpp", "// say(\"Un comentariu nu se arată\");\n"
                                            "constexpr const char* PLANTED = \"Comoară plantată\";\n"
                                            "void plant(Game& game, QNUI& ui) {\n"
                                            "    game.say(\"Text plantat fără rânduri\", \"d9b4ff\");\n"
                                            "    ui.label(box, std::string(PLANTED) + game.player_name, 18);\n"
                                            "    ui.button(box, \"Rând \" \"parțial\", [] {}, {200, 40});\n"
                                            "    const bool fetches = has_any(title, {\"recuperează\"});\n"
                                            "    ui.set_text(node, \"v59_source_text\");\n"
                                            "}\n"
                                            "constexpr long CAP = 1'000;\n"
                                            "void more(Game& game) { game.say(\"Încă un text\"); }\n");
    write(root.path() / "data/game.json", R"({"items": {"wood": "Lemn plantat"}, "objectives": ["Obiectiv nou"]})");
    write(root.path() / "data/localization_v44.json",
          R"({"Rând parțial": {"en": "Partial row", "ro": "Rând parțial", "de": "Teilzeile"},
              "Obiectiv nou": {"en": "New goal", "es": "Nuevo objetivo", "fr": "Nouvel objectif", "de": "Neues Ziel",
                               "ru": "Новая цель", "ro": "Obiectiv nou", "pt": "Novo objetivo", "zh_CN": "新目标"}})");
    loc->data_root = root.path();
    loc->load_catalogue();

    const std::string report = coverage_report(*loc, shown_texts(root.path()));
    // A Romanian literal is a shown text wherever it stands: the constant is named where it is written.
    EXPECT_EQ(report, "\n  game/planted.cpp:2: \"Comoară plantată\" has no row in any language"
                      "\n  game/planted.cpp:4: \"Text plantat fără rânduri\" has no row in any language"
                      "\n  game/planted.cpp:6: \"Rând parțial\" has no row in es, fr, ru, pt, zh_CN"
                      "\n  game/planted.cpp:11: \"Încă un text\" has no row in any language"
                      "\n  data/game.json items.wood: \"Lemn plantat\" has no row in any language");
}

TEST_F(LocalizationCoverage, APieceOfAComposedTextIsCoveredByTheTemplateHoldingIt) {
    testing_env::TempDir root;
    Variant row = Variant::object();
    for (const char* language : Localization::LANGUAGES) {
        row[language] = std::string("Nivel %d (") + language + ")";
    }
    write(root.path() / "data/localization_v44.json", engine::to_json(Variant{{"Nivel %d atins", row}}));
    loc->data_root = root.path();
    loc->load_catalogue();
    EXPECT_TRUE(missing_languages(*loc, "Nivel ").empty());
    EXPECT_TRUE(missing_languages(*loc, " atins").empty());
    EXPECT_EQ(missing_languages(*loc, "Nivel maxim").size(), Localization::LANGUAGES.size());
}

// A game with a display on a fixture catalogue: what it shows untranslated is recorded.
class MissingTextRecord : public ::testing::Test {
protected:
    testing_env::UserDir user_dir;
    testing_env::TempDir root;
    std::unique_ptr<testing_env::ScopedEnv> assets;
    std::unique_ptr<engine::SceneTree> tree;
    Localization* loc = nullptr;

    void start(const std::filesystem::path& data_root) {
        tree = std::make_unique<engine::SceneTree>(
            engine::SceneTreeOptions{.user_args = {}, .headless = false, .clock = {}});
        auto service = std::make_unique<Localization>();
        service->data_root = data_root;
        loc = tree->add_autoload(std::move(service));
        Localization::clear_missing_texts();
    }
    void SetUp() override {
        Variant full = Variant::object();
        for (const char* language : Localization::LANGUAGES) {
            full[language] = std::string("Lemn/") + language;
        }
        write(root.path() / "data/localization_v44.json",
              engine::to_json(Variant{{"Lemn", full},
                                      {"Piatră", {{"en", "Stone"}, {"de", "Stein"}}},
                                      {"Ai găsit %d × %s", {{"en", "Found %d × %s"}, {"ro", "Ai găsit %d × %s"}}}}));
        assets = std::make_unique<testing_env::ScopedEnv>("QUARNEL_ASSET_DIR", root.path().string());
    }
    void TearDown() override {
        tree.reset();
        Localization::clear_missing_texts();
    }
};

TEST_F(MissingTextRecord, EachTextWithoutItsLanguageIsRecordedOnceWithTheLanguage) {
    start(root.path());
    ASSERT_TRUE(loc->load_profile_language("ro"));
    const struct {
        std::string shown;
        std::vector<std::string> recorded;
    } cases[] = {
        {"Lemn", {}},
        {"12 / 30  •  E", {}},
        {"Piatră", {"ro: Piatră"}},
        {"Un text fără rând", {"ro: Un text fără rând"}},
        {"Ai găsit 3 × Lemn", {}},
        {"Ai găsit 3 × Piatră", {"ro: Piatră"}},
        {"Lemn și apă", {"ro: Lemn și apă"}},
        {"Lemn • 4", {}},
    };
    for (const auto& c : cases) {
        Localization::clear_missing_texts();
        loc->t(c.shown);
        EXPECT_EQ(Localization::missing_texts(), c.recorded) << c.shown;
    }
    Localization::clear_missing_texts();
    loc->cache.clear();
    loc->t("Piatră");
    loc->cache.clear();
    loc->t("Piatră");
    EXPECT_EQ(Localization::missing_texts(), std::vector<std::string>{"ro: Piatră"}) << "once";
    ASSERT_TRUE(loc->load_profile_language("de"));
    loc->t("Piatră");
    EXPECT_EQ(Localization::missing_texts(), std::vector<std::string>{"ro: Piatră"}) << "German has its row";
}

TEST_F(MissingTextRecord, PlayerNamesAndTranslatorsOfOtherCataloguesRecordNothing) {
    start(root.path());
    auto* network = tree->add_autoload(std::make_unique<V7Network>());
    network->players[4] = Variant{{"display_name", "Vlad Țepeș"}};
    for (const char* shown : {"Vlad Țepeș", "Lemn • Vlad Țepeș", "Ai găsit 2 × Vlad Țepeș"}) {
        loc->t(shown);
        EXPECT_TRUE(Localization::missing_texts().empty()) << shown;
    }
    network->players[5] = Variant{{"display_name", " "}}; // a name found again where it was blanked out
    loc->t("Lemn și apă");
    ASSERT_EQ(Localization::missing_texts().size(), 1u);

    testing_env::TempDir other;
    std::filesystem::create_directories(other.path() / "data");
    std::filesystem::copy(root.path() / "data/localization_v44.json", other.path() / "data/localization_v44.json");
    start(other.path());
    loc->t("Un text fără rând");
    EXPECT_TRUE(Localization::missing_texts().empty()) << "a fixture catalogue is not the game's";
    tree.reset();
    tree = std::make_unique<engine::SceneTree>();
    loc = tree->add_autoload(std::make_unique<Localization>());
    loc->load_catalogue();
    loc->t("Un text fără rând");
    EXPECT_TRUE(Localization::missing_texts().empty()) << "a tree without a display records nothing";
}

} // namespace
