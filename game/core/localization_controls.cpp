// Localization — watched controls: each keeps its source texts and is shown again, fitted to its width, when
// the language changes.
#include "game/core/localization.h"

#include "engine/core/variant.h"
#include "engine/scene3d/label_3d.h"
#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"

using engine::Variant;

namespace {

// The id of a watched control's connection that fits its caption again when it is resized.
constexpr const char* FIT_ON_RESIZE = "v40_fit_on_resize";

// watch() turns away every node outside these four kinds, so scan() can pass it whole subtrees.
bool watchable(const engine::Node* node) {
    return node->is<engine::Label>() || node->is<engine::Button>() || node->is<engine::LineEdit>() ||
           node->is<engine::Label3D>();
}

// The current value of a text field of a control; nothing for a field the control does not have.
std::optional<std::string> read_field(const engine::Node* node, std::string_view key) {
    // The tooltip is settled first because it belongs to Control, not to one kind of control; a
    // node that is no Control has none.
    const auto* control = dynamic_cast<const engine::Control*>(node);
    if (key == "tooltip_text") {
        return control != nullptr ? std::optional(control->tooltip_text) : std::nullopt;
    }
    // A line edit is the one kind here with a second text field, so it is handled before every key
    // but "text" is refused.
    if (const auto* line = dynamic_cast<const engine::LineEdit*>(node)) {
        return key == "text"               ? std::optional(line->get_text())
               : key == "placeholder_text" ? std::optional(line->placeholder_text)
                                           : std::nullopt;
    }
    if (key != "text") {
        return std::nullopt;
    }
    if (const auto* label = dynamic_cast<const engine::Label*>(node)) {
        return label->get_text();
    }
    if (const auto* button = dynamic_cast<const engine::Button*>(node)) {
        return button->get_text();
    }
    if (const auto* label = dynamic_cast<const engine::Label3D*>(node)) {
        return label->text;
    }
    return std::nullopt;
}

// The counterpart of read_field. A field the node does not have is passed over without a word.
void write_field(engine::Node* node, std::string_view key, const std::string& value) {
    auto* control = dynamic_cast<engine::Control*>(node);
    if (key == "tooltip_text") {
        if (control != nullptr) {
            control->tooltip_text = value;
        }
    } else if (auto* line = dynamic_cast<engine::LineEdit*>(node)) {
        // render_field comes here only with a key that read_field knew, so the key left over for a
        // line edit is "placeholder_text".
        key == "text" ? line->set_text(value) : line->set_placeholder(value);
    } else if (key != "text") {
        return;
    } else if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->set_text(value);
    } else if (auto* button = dynamic_cast<engine::Button*>(node)) {
        button->set_text(value);
    } else if (auto* label3d = dynamic_cast<engine::Label3D*>(node)) {
        label3d->text = value;
    }
}

// user_text() sets this mark. set_field and update_node check it so that text with a player's
// words in it is not put through t() as a whole.
bool shows_user_text(const engine::Node* node) {
    return engine::to_bool(node->get_meta("v40_user_text"));
}

} // namespace

engine::Node* Localization::set_text(engine::Node* node, const std::string& source) {
    return set_field(node, "text", source);
}

engine::Node* Localization::set_field(engine::Node* node, const std::string& key, const std::string& source) {
    if (node == nullptr) {
        return node;
    }
    // The text of a line edit and of a marked control is shown exactly as given: it is neither
    // translated nor watched here, but its source is still kept for source_text().
    if (key == "text" && (node->is<engine::LineEdit>() || shows_user_text(node))) {
        node->set_meta("v59_source_text", source);
        if (read_field(node, key) != source) {
            write_field(node, key, source);
        }
        return node;
    }
    const std::string source_key = "v59_source_" + key;
    const std::string language_key = "v59_language_" + key;
    // Nothing to do when the same source was already rendered in this language. After a change of
    // language the stored one differs, so the same source is rendered again.
    if (node->get_meta(source_key) == source && node->get_meta(language_key) == locale) {
        return node;
    }
    // The source has to be stored before watch(): a newly watched node is rendered at once, and
    // render_field would otherwise take the text now on the control as the source.
    node->set_meta(source_key, source);
    watch(node);
    // watch() returns early for a node it already holds, so the new source is rendered here in
    // either case.
    render_field(node, key);
    fit_text(node);
    return node;
}

std::string Localization::source_text(const engine::Node* node) const {
    if (node == nullptr) {
        return "";
    }
    // The stored source wins over the shown text, which may be a translation; the shown text
    // answers only for a control that never got a source.
    if (const Variant& source = node->get_meta("v59_source_text"); source.is_string()) {
        return source.get<std::string>();
    }
    return read_field(node, "text").value_or("");
}

void Localization::add_option(engine::Node* node, const std::string& source) {
    auto* list = dynamic_cast<engine::OptionButton*>(node);
    if (list == nullptr) {
        return;
    }
    list->add_item(t(source));
    // The new item is the last one, hence count - 1. Its metadata keeps the source, from which
    // update_node translates it again and which option_value returns whatever the language.
    list->set_item_metadata(list->get_item_count() - 1, source);
    watch(list);
}

std::string Localization::option_value(const engine::Node* node, int index) const {
    const auto* list = dynamic_cast<const engine::OptionButton*>(node);
    if (list == nullptr || index < 0 || index >= list->get_item_count()) {
        return "";
    }
    const Variant& source = list->get_item_metadata(index);
    // An item added without a source text answers with the text it shows.
    return source.is_string() ? source.get<std::string>() : list->get_item_text(index);
}

engine::Node* Localization::user_text(engine::Node* node, const Variant& parts) {
    if (node == nullptr) {
        return node;
    }
    node->set_meta("v40_user_text", true);
    // Anything but an array is kept as an empty one, which shows as an empty text.
    node->set_meta("v40_user_parts", parts.is_array() ? parts : Variant::array());
    watch(node);
    // A control that was already watched is not updated by watch(), so its new parts are shown
    // here.
    show_user_parts(node);
    return node;
}

void Localization::show_user_parts(engine::Node* node) {
    // Only "text" parts are translated; "user" parts go in as they are. The parts {"text":
    // "Winner: "} and {"user": "Fox"} give t("Winner: ") followed by "Fox". An entry with both
    // fields counts as "user", one with neither adds nothing.
    std::string joined;
    for (const Variant& part : node->get_meta("v40_user_parts")) {
        if (engine::has_field(part, "user")) {
            joined += engine::to_text(part["user"], part["user"].dump());
        } else if (engine::has_field(part, "text")) {
            joined += t(part["text"]);
        }
    }
    write_field(node, "text", joined);
}

void Localization::draw(engine::Canvas& canvas, const std::shared_ptr<const engine::Font>& font, glm::vec2 pos,
                        const std::string& text, engine::HorizontalAlignment alignment, float width, int font_size,
                        const engine::Color& color) {
    // The display font, once there is one, takes the place of the caller's font.
    canvas.draw_string(display_font ? display_font : font, pos, t(text), alignment, width, font_size, color);
}

void Localization::watch(engine::Node* node) {
    if (node == nullptr || !indexed_ || !watchable(node)) {
        return;
    }
    // An entry whose node was freed outside the tree may share the address of a new node.
    if (const auto it = watched.find(node); it != watched.end() && it->second.get() == node) {
        return;
    }
    node->set_meta("v59_watched", true);
    // This also replaces a stale entry left under the same address.
    watched.insert_or_assign(node, engine::NodeRef<engine::Node>(node));
    // The font comes before update_node, which ends by measuring the caption with the control's
    // own theme font.
    apply_display_font(node);
    // A caption is fitted to the width the layout gives it, which often comes after its text.
    if (auto* control = dynamic_cast<engine::Control*>(node)) {
        // The signal belongs to the control itself, so the captured node exists whenever it fires.
        // The id is kept on the node for unwatch() to disconnect.
        const auto id = control->resized.connect(life(), [this, node] { fit_text(node); });
        node->set_meta(FIT_ON_RESIZE, static_cast<int64_t>(id));
    }
    update_node(node);
}

void Localization::unwatch(engine::Node* node) {
    // erase() returns 0 for a node that was not watched, so a second call changes nothing. The
    // stored source texts stay on the node, and a later watch() renders from them again.
    if (node == nullptr || watched.erase(node) == 0) {
        return;
    }
    node->remove_meta("v59_watched");
    if (auto* control = dynamic_cast<engine::Control*>(node); control != nullptr && node->has_meta(FIT_ON_RESIZE)) {
        control->resized.disconnect(static_cast<engine::Signal<>::Id>(engine::to_int(node->get_meta(FIT_ON_RESIZE))));
        node->remove_meta(FIT_ON_RESIZE);
    }
}

void Localization::scan(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    watch(node);
    // Children are visited even when their parent is not watchable or is watched already.
    for (const auto& child : node->get_children()) {
        scan(child.get());
    }
}

void Localization::apply_display_font(engine::Node* node) {
    // 3D labels draw with the text engine's default font, which already carries the Chinese fallback.
    if (auto* control = dynamic_cast<engine::Control*>(node); control != nullptr && display_font) {
        control->add_theme_font_override("font", display_font);
    }
}

void Localization::render_field(engine::Node* node, const std::string& key) {
    const std::optional<std::string> current = read_field(node, key);
    if (!current) {
        return;
    }
    const std::string source_key = "v59_source_" + key;
    // On the first render of a field nobody set through set_field, the text found on the control
    // becomes its source, and later languages translate from that.
    if (!node->get_meta(source_key).is_string()) {
        node->set_meta(source_key, *current);
    }
    const std::string shown = t(node->get_meta(source_key));
    if (shown != *current) {
        write_field(node, key, shown);
    }
    // Noted even when the text did not change, because set_field compares it with the current
    // language to skip work.
    node->set_meta("v59_language_" + key, locale);
}

void Localization::update_node(engine::Node* node) {
    // Composed texts are built anew from their parts. A marked control without parts holds
    // finished user text and is left alone by the next check.
    if (node->get_meta("v40_user_parts").is_array() && !node->get_meta("v40_user_parts").empty()) {
        show_user_parts(node);
        return;
    }
    if (shows_user_text(node)) {
        return;
    }
    if (auto* list = dynamic_cast<engine::OptionButton*>(node)) {
        for (int i = 0; i < list->get_item_count(); ++i) {
            if (const Variant& source = list->get_item_metadata(i); source.is_string()) {
                list->set_item_text(i, t(source));
            }
        }
    } else if (node->is<engine::LineEdit>()) {
        // What is typed into a line edit is not translated, only its hint.
        render_field(node, "placeholder_text");
    } else {
        render_field(node, "text");
    }
    if (node->is<engine::Control>()) {
        render_field(node, "tooltip_text");
    }
    fit_text(node);
}

void Localization::fit_text(engine::Node* node) {
    auto* button = dynamic_cast<engine::Button*>(node);
    auto* label = dynamic_cast<engine::Label*>(node);
    const bool fits_button = button != nullptr && !node->is<engine::OptionButton>();
    // A label that wraps or does not clip keeps its font size.
    const bool fits_label =
        label != nullptr && label->is_clipping_text() && label->get_autowrap_mode() == engine::AutowrapMode::Off;
    if (!fits_button && !fits_label) {
        return;
    }
    auto* control = static_cast<engine::Control*>(node);
    const float width = control->get_size().x;
    const std::shared_ptr<const engine::Font> font = control->get_theme_font("font");
    // Without a width or a font there is nothing to measure; the resize connection calls again
    // once the layout gives a width.
    if (width <= 0.0f || !font) {
        return;
    }
    const int current = control->get_theme_font_size("font_size");
    const Variant& base_mark = node->get_meta("v40_base_font");
    // The size is ours when it still equals the last fitted one, and then the fit starts from the
    // remembered base. With base 20 fitted to 16, a wider control can grow back to 20; if other
    // code sets 24, that becomes the new base.
    const bool ours = engine::is_number(base_mark) && engine::to_int(node->get_meta("v40_fit_font"), -1) == current;
    const int base = ours ? static_cast<int>(engine::to_int(base_mark)) : current;
    const std::string text = fits_button ? button->get_text() : label->get_text();
    const bool icon = fits_button && button->get_icon() != nullptr;
    // Everything remembered about the last fit: a repeat with equal values skips the measuring.
    // The icon counts by its address, so another icon object leads to a new fit.
    const Variant signature = Variant::array(
        {text, width, base, locale, icon ? Variant(reinterpret_cast<uintptr_t>(button->get_icon().get())) : Variant()});
    node->set_meta("v40_base_font", base);
    // A size someone else set since the last fit is fitted again even when nothing else changed.
    if (ours && node->get_meta("v57_fit_signature") == signature) {
        return;
    }
    node->set_meta("v57_fit_signature", signature);
    // A button loses the width of its style box, and 26 more with an icon: width 200 and a box of
    // 16 leave 200 - 42 = 158 for the text.
    const float margins =
        fits_button ? control->get_theme_stylebox("normal")->get_minimum_size().x + (icon ? 26.0f : 0.0f) : 2.0f;
    const float available = width - margins;
    int size = base;
    // Steps down one size at a time and stops at MIN_FIT_SIZE even if the text is still too wide.
    // A base at or below that size is kept.
    while (size > MIN_FIT_SIZE && font->get_string_size(text, size).x > available) {
        --size;
    }
    control->add_theme_font_size_override("font_size", size);
    // The next call compares this with the control's size to tell its own fit from a size set
    // elsewhere.
    node->set_meta("v40_fit_font", size);
}
