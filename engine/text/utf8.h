// The text engine's view of UTF-8: the core decoder, and the characters line breaking cares about.
#pragma once

#include "engine/core/utf8.h"

namespace engine::utf8 {

// Characters that lines may break after (spaces) or around (CJK ideographs and kana).
bool is_space(char32_t c);
bool is_cjk(char32_t c);

} // namespace engine::utf8
