// Themes: the look controls read by name and control type (colours, constants, fonts, font sizes and style
// boxes), with a default font and size. A control reads its own overrides first, then the themes of its
// ancestors, then the engine's default theme.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/image/color.h"
#include "engine/text/font.h"
#include "engine/ui/style_box.h"

namespace engine {

class Theme {
public:
    // The engine's default look, made on first use (the default font, size 16, the built-in styles).
    static std::shared_ptr<const Theme> engine_default();
    // Moves whenever any theme's values change or a control is given another theme: controls keep the
    // looks they read until it does.
    static uint64_t generation();
    static void changed();

    std::shared_ptr<const Font> default_font;
    int default_font_size = 0; // 0: not set here

    void set_color(const std::string& name, const std::string& type, const Color& c);
    void set_constant(const std::string& name, const std::string& type, int v);
    void set_font(const std::string& name, const std::string& type, std::shared_ptr<const Font> f);
    void set_font_size(const std::string& name, const std::string& type, int size);
    void set_stylebox(const std::string& name, const std::string& type, std::shared_ptr<const StyleBox> s);

    std::optional<Color> color(const std::string& name, const std::string& type) const;
    std::optional<int> constant(const std::string& name, const std::string& type) const;
    std::shared_ptr<const Font> font(const std::string& name, const std::string& type) const;
    std::optional<int> font_size(const std::string& name, const std::string& type) const;
    std::shared_ptr<const StyleBox> stylebox(const std::string& name, const std::string& type) const;

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, Color> colors_;
    std::map<Key, int> constants_;
    std::map<Key, std::shared_ptr<const Font>> fonts_;
    std::map<Key, int> font_sizes_;
    std::map<Key, std::shared_ptr<const StyleBox>> styles_;
};

} // namespace engine
