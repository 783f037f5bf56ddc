// eras — the six eras of the one world, as the index every per-era table and record uses.
#pragma once

namespace eras {

inline constexpr int PREHISTORIC = 0;
inline constexpr int MEDIEVAL = 1;
inline constexpr int FUTURE = 2;
inline constexpr int ANCIENT = 3;
inline constexpr int PRESENT = 4;
inline constexpr int INDUSTRIAL = 5;
// The highest era index.
inline constexpr int LAST = INDUSTRIAL;

} // namespace eras
