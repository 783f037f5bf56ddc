// Stand-in: QNV30Titanic::build — the liner harbour of the Industrial era: the era's load only counts that it was
// asked; the liner's markers and chests are still placed by the city stand-in.
#pragma once

class QNWorld;

namespace QNV30Titanic {
// How many times the harbour was asked to build.
inline int builds = 0;
inline void build(QNWorld& /*w*/) {
    ++builds;
}
} // namespace QNV30Titanic
