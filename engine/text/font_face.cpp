// FreeType faces and their HarfBuzz fonts.
#include "engine/text/font_face.h"

#include <atomic>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace engine {

namespace {

// One FreeType library for the process; faces are opened and closed under its lock.
std::mutex library_mutex;
// Runs once, on the first call; a failed start stays null, so every later open fails as well
// without a retry. open calls it with library_mutex held.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// Ids are handed out once and not reused, so an atlas entry keyed by a destroyed face cannot match
// a face opened later.
std::atomic<uint64_t> next_face_id{1};

} // namespace

std::shared_ptr<FontFace> FontFace::open(const std::filesystem::path& path, int index, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::shared_ptr<FontFace> {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    std::lock_guard lock(library_mutex);
    if (library() == nullptr) {
        return fail("FreeType did not start");
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library(), path.c_str(), index, &face) != 0) {
        return fail("cannot read the font " + path.string());
    }
    if ((face->face_flags & FT_FACE_FLAG_SCALABLE) == 0) {
        FT_Done_Face(face);
        return fail("not a scalable font: " + path.string());
    }
    std::shared_ptr<FontFace> out(new FontFace());
    out->face_ = face;
    out->family_ = face->family_name != nullptr ? face->family_name : "";
    out->id_ = next_face_id++;
    // The size is set before the HarfBuzz font is made, because that font takes its scale from the
    // face's current size.
    out->use_size(16);
    // Takes its own reference on the face, given back by hb_font_destroy; the destructor's
    // FT_Done_Face drops the one from FT_New_Face.
    out->hb_ = hb_ft_font_create_referenced(face);
    return out;
}

FontFace::~FontFace() {
    if (hb_ != nullptr) {
        hb_font_destroy(hb_);
    }
    std::lock_guard lock(library_mutex);
    FT_Done_Face(face_);
}

int FontFace::face_count() const {
    return static_cast<int>(face_->num_faces);
}

// Returns 0 when the face has no glyph for the character.
uint32_t FontFace::glyph_index(char32_t c) const {
    return FT_Get_Char_Index(face_, c);
}

void FontFace::use_size(int size) const {
    if (size == size_) {
        return;
    }
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
    size_ = size;
    // HarfBuzz keeps a scale derived from the face and must be told of a change; hb_ is still null
    // when open sets the first size.
    if (hb_ != nullptr) {
        hb_ft_font_changed(hb_);
    }
}

float FontFace::ascent(int size) const {
    use_size(size);
    // Metrics are in 1/64 pixel: 960 gives 15.
    return static_cast<float>(face_->size->metrics.ascender) / 64.0f;
}

float FontFace::descent(int size) const {
    use_size(size);
    // FreeType's descender is negative below the baseline, so -256 gives 4.
    return -static_cast<float>(face_->size->metrics.descender) / 64.0f;
}

} // namespace engine
