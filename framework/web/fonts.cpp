// Fonts in the browser: every face name resolves to the glyph atlas (font_atlas.h), rendered
// at build time by the native fonts, so text is the same pixels as on the desktop with no
// font file, font engine or fontconfig in the page.
#include "framework/draw/raster.h"
#include "framework/web/font_atlas.h"

namespace fw {

const Font* Font::Get(const std::string&, int pointSize) { return AtlasFont(pointSize); }

bool Font::JapaneseFontAvailable(std::string* hint) {
  const bool available = AtlasFont(9) != nullptr;
  if (!available && hint != nullptr) *hint = "the glyph atlas of this build is missing or damaged";
  return available;
}

}  // namespace fw
