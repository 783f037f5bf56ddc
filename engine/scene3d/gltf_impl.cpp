// The one translation unit that compiles the glTF reader. Its settings come with engine_backends: no image
// decoding (the bodies carry no pictures; their textures are the game's own) and no file access, so a
// model can never make it read another file.
#define TINYGLTF_IMPLEMENTATION
// Its writers use file streams even without file access.
#include <fstream>
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
