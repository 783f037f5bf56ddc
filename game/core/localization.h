// Localization — the translator: every shown text passes through here as the source text the program writes,
// and comes out in the current language. Watched controls keep their sources and are shown again when the
// language changes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/regex.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

#include "engine/image/color.h"
#include "engine/ui/canvas.h"
#include "game/core/fragment_index.h"
#include "game/core/prefix_index.h"

namespace engine {
class Font;
} // namespace engine

class Localization : public engine::Node {
public:
    using Variant = engine::Variant;

    static constexpr std::array<const char*, 8> LANGUAGES{"en", "es", "fr", "de", "ru", "ro", "pt", "zh_CN"};
    static constexpr const char* CONFIG = "language.cfg";
    static constexpr size_t CACHE_LIMIT = 2048;
    static constexpr int MIN_FIT_SIZE = 12;
    // Bounds on one shown text's translation: templates filled inside the captures of other templates, and
    // the bytes the rules take in, captures included. A text past either stays as it is.
    static constexpr size_t MAX_NESTED_TEMPLATES = 8;
    static constexpr size_t MAX_TRANSLATED_BYTES = 16u << 10;

    Localization();
    ~Localization() override;
    BEHAVIOUR_IDENTITY(Localization)

    static bool known_language(std::string_view code);

    // The shown texts a translator of the game's own catalogue (a tree with a display) could not give in the
    // language they were shown in, each as "language: text", once, across the process; the first
    // MISSING_LIMIT are kept. Player names are never among them.
    static constexpr size_t MISSING_LIMIT = 256;
    static std::vector<std::string> missing_texts();
    static void clear_missing_texts();

    // The current language code.
    std::string locale = "en";
    // Where the packaged "data/localization_*.json" files are read from (the asset root unless a test says).
    std::filesystem::path data_root;

    // Built by load_catalogue and only read afterwards: the row index points into it.
    Variant catalog = Variant::object();
    std::unordered_map<std::string, std::string> aliases;
    struct Template {
        std::string source;
        engine::Regex re;
        std::vector<std::string> marks;
        // The literal text around the placeholders that take a value ("%%" already turned into "%"), one
        // more piece than those placeholders; the first and last may be empty.
        std::vector<std::string> pieces;

        // False only when re cannot match text: text starts and ends with the outer pieces and holds the
        // inner ones in order, with at least one byte for every placeholder. Cheaper than a match.
        bool may_match(std::string_view text) const;
    };
    std::vector<Template> templates;
    FragmentIndex fragments;
    std::unordered_map<std::string, std::string> cache;
    std::unordered_map<const engine::Node*, engine::NodeRef<engine::Node>> watched;
    std::shared_ptr<const engine::Font> display_font;

    engine::Signal<> language_changed;

    // The translated text of a source.
    std::string t(const Variant& source);
    std::string t(const std::string& source);
    std::string t(const char* source) { return t(std::string(source)); }
    // Same as t, for callers that hold the translator as const (the 3D labels of the visual kit).
    std::string translate(const std::string& source) const;

    engine::Node* set_text(engine::Node* node, const std::string& source);
    engine::Node* set_field(engine::Node* node, const std::string& key, const std::string& source);
    std::string source_text(const engine::Node* node) const;
    void add_option(engine::Node* node, const std::string& source);
    std::string option_value(const engine::Node* node, int index) const;
    engine::Node* user_text(engine::Node* node, const Variant& parts);

    bool set_locale(const std::string& code);
    bool load_profile_language(const std::string& code);

    // Draws t(text) on a canvas item's canvas with the display font (the given font when there is none).
    void draw(engine::Canvas& canvas, const std::shared_ptr<const engine::Font>& font, glm::vec2 pos,
              const std::string& text, engine::HorizontalAlignment alignment = engine::HorizontalAlignment::Left,
              float width = -1.0f, int font_size = 16, const engine::Color& color = engine::Color::white());

    void watch(engine::Node* node);
    void unwatch(engine::Node* node);
    void scan(engine::Node* node);
    void fit_text(engine::Node* node);

    // The catalogue files in reading order, each with how it is merged.
    enum class Merge { Replace, WholeRows, ByLanguage };
    struct CatalogueFile {
        const char* path;
        Merge merge;
    };
    static const std::vector<CatalogueFile>& catalogue_files();
    // Reads the catalogue files and builds the alias, template and fragment indexes.
    void load_catalogue();

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    const Variant* find_row(const std::string& key) const;
    std::string value(const std::string& source) const;
    std::optional<std::string> row_value(const std::string& source) const;
    // How far the translation of one shown text has gone.
    struct Pass {
        size_t depth = 0;
        size_t bytes = 0;
        bool exhausted = false;
        // Sources and keys of this text found without an entry for the current language.
        std::vector<std::string> untranslated;
    };
    std::string translate_within(const std::string& source, Pass& pass);
    std::string translate_uncached(const std::string& source, Pass& pass);
    std::optional<std::string> apply_template(const std::string& source, Pass& pass);
    std::string replace_fragments(const std::string& source, Pass& pass) const;
    bool has_language(const std::string& source) const;
    std::vector<std::string> player_names() const;
    bool is_player_name(const std::string& text) const;
    void merge_file(const std::filesystem::path& path, Merge merge);
    void build_indexes();
    void index_key(const std::string& key);
    void render_field(engine::Node* node, const std::string& key);
    void update_node(engine::Node* node);
    void show_user_parts(engine::Node* node);
    void apply_display_font(engine::Node* node);

    // The templates by their first piece.
    PrefixIndex template_heads_;
    // Catalogue key -> position of its row in catalog, kept while merging (the object's own lookup walks
    // its keys one by one).
    std::unordered_map<std::string, size_t> rows_;
    bool indexed_ = false;
    bool records_missing_ = false;
    engine::Signal<engine::Node*>::Id added_id_ = 0;
    engine::Signal<engine::Node*>::Id removed_id_ = 0;
};
