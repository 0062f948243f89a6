// The glyph atlas that tools/make_glyph_atlas renders from the native fonts at build time,
// read back as fonts (framework/web/font_atlas.cpp). The browser build's Font::Get serves
// these (fonts.cpp); a native test holds them to the native fonts glyph by glyph.
#pragma once

#include <vector>

#include "framework/draw/glyph_font.h"

namespace fw {

// The atlas's font nearest to pointSize; nullptr when the atlas is missing or damaged.
const GlyphFont* AtlasFont(int pointSize);
// The characters the atlas has at that size, in order.
std::vector<char32_t> AtlasCharacters(int pointSize);

}  // namespace fw
