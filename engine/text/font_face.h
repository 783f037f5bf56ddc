// One FreeType face with its HarfBuzz font, used by Font for shaping and by GlyphAtlas for rasterising.
// Main thread only: the face's pixel size is switched per use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

class FontFace {
public:
    // Null with the reason in error when the file is unreadable or not a font.
    static std::shared_ptr<FontFace> open(const std::filesystem::path& path, int index, std::string* error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    uint64_t id() const { return id_; }
    const std::string& family() const { return family_; }
    // How many faces the file holds (a collection holds several).
    int face_count() const;
    uint32_t glyph_index(char32_t c) const;

    // Sets the pixel size for the calls that follow.
    void use_size(int size) const;
    FT_FaceRec_* ft() const { return face_; }
    // The HarfBuzz font at the size last set.
    hb_font_t* hb() const { return hb_; }
    float ascent(int size) const;
    float descent(int size) const;

private:
    FontFace() = default;
    FT_FaceRec_* face_ = nullptr;
    hb_font_t* hb_ = nullptr;
    std::string family_;
    uint64_t id_ = 0;
    mutable int size_ = 0;
};

} // namespace engine
