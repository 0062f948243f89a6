// Fonts through fontconfig: the family's best match first, then every other font fontconfig
// sorts in for Japanese, each with the character set it covers.
#include <fontconfig/fontconfig.h>

#include "framework/platform/platform.h"

namespace fw::platform {
namespace {

class FontconfigFinder : public FontFinder {
 public:
  FontconfigFinder() {
    if (FcInit()) config_ = FcConfigGetCurrent();
  }
  // The character sets handed out go first; then fontconfig's loaded configuration, which
  // would otherwise outlive us.
  ~FontconfigFinder() override {
    for (FcCharSet* charset : charsets_) FcCharSetDestroy(charset);
    if (config_ != nullptr) FcFini();
  }

  std::vector<FontFile> find(const std::string& family) override {
    std::vector<FontFile> files;
    if (config_ == nullptr) return files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed: a font that covers nothing the ones before it cover is of no use as a fallback.
    FcFontSet* set = FcFontSort(config_, pattern, FcTrue, nullptr, &result);
    if (set != nullptr) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FontFile source;
        source.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &source.index);
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
          FcCharSet* copy = FcCharSetCopy(charset);
          charsets_.push_back(copy);
          source.covers = [copy](char32_t c) { return FcCharSetHasChar(copy, c) != FcFalse; };
        }
        bool named = false;
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
          if (n == 0) source.family = reinterpret_cast<const char*>(name);
          named = named || family == reinterpret_cast<const char*>(name);
        }
        // The family asked for comes first when it is installed, whatever else ranks higher.
        if (named) {
          files.insert(files.begin(), std::move(source));
        } else {
          files.push_back(std::move(source));
        }
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return files;
  }

  bool hasJapanese(std::string* hint) override {
    bool available = false;
    if (config_ != nullptr) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
      FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
      FcFontSet* set = FcFontList(config_, pattern, objects);
      available = set != nullptr && set->nfont > 0;
      if (set != nullptr) FcFontSetDestroy(set);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(pattern);
    }
    if (!available && hint != nullptr) *hint = "install the Debian package fonts-ipafont-gothic";
    return available;
  }

 private:
  FcConfig* config_ = nullptr;
  std::vector<FcCharSet*> charsets_;
};

}  // namespace

std::unique_ptr<FontFinder> OpenFontFinder() { return std::make_unique<FontconfigFinder>(); }

}  // namespace fw::platform
