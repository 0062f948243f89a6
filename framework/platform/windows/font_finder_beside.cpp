// Fonts on Windows: the files that come with the program, beside the executable, so the game
// draws with the same font, and the same pixels, as on Linux; no font of the system is used.
#include "framework/platform/platform.h"

namespace fw::platform {
namespace {

// The families the framework asks for, and their files.
struct Shipped {
  const char* family;
  const char* file;
};
constexpr Shipped kShipped[] = {
    {"IPAPGothic", "ipagp.ttf"},
    {"IPAGothic", "ipag.ttf"},
};

bool Exists(const std::string& path) {
  std::FILE* f = OpenStream(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

class BesideFinder : public FontFinder {
 public:
  std::vector<FontFile> find(const std::string& family) override {
    std::vector<FontFile> files;
    const std::string folder = ProgramFolder();
    for (const Shipped& s : kShipped) {
      FontFile file;
      file.family = s.family;
      file.path = folder + "\\" + s.file;
      if (!Exists(file.path)) continue;
      // The family asked for first; the others stand in for glyphs it lacks.
      if (family == s.family) {
        files.insert(files.begin(), file);
      } else {
        files.push_back(file);
      }
    }
    return files;
  }

  bool hasJapanese(std::string* hint) override {
    const std::string folder = ProgramFolder();
    for (const Shipped& s : kShipped) {
      if (Exists(folder + "\\" + s.file)) return true;
    }
    if (hint != nullptr) *hint = "ipagp.ttf belongs beside the program: unpack the whole zip again";
    return false;
  }
};

}  // namespace

std::unique_ptr<FontFinder> OpenFontFinder() { return std::make_unique<BesideFinder>(); }

}  // namespace fw::platform
