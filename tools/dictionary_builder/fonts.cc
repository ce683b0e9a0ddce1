// The font lists.
#include "tools/dictionary_builder/fonts.h"

#include <string>

namespace dictionary_builder {

// Holds the font tables of the builder and turns their entries into usable paths. The two tables
// are fixed lists; core_training_fonts and fonts_named pick entries from a list by package or by
// file name, and resolve_fonts joins the chosen entries to a fonts directory and stops at the
// first file that is absent. The selections keep table order within a match, which matters to code
// that takes the first font of a style.
const std::vector<FontEntry>& training_fonts() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The entries point to string literals, so copying one copies only pointers and a number.
  // A collection file appears once per face used: NotoSansCJK-Regular.ttc has entries for faces 0
  // to 3.
  static const std::vector<FontEntry> fonts{
      {"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 0, "gothic"},
      {"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 1, "gothic"},
      {"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 2, "hei"},
      {"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 3, "hei"},
      {"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Bold.ttc", 2, "hei"},
      {"fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Regular.ttc", 0, "mincho"},
      {"fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Regular.ttc", 1, "myeongjo"},
      {"fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Regular.ttc", 2, "song"},
      {"fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Regular.ttc", 3, "ming"},
      {"fonts-noto-cjk", "opentype/noto/NotoSerifCJK-Bold.ttc", 0, "mincho"},
      {"fonts-noto-cjk-extra", "opentype/noto/NotoSansCJK-Light.ttc", 3, "hei"},
      {"fonts-noto-cjk-extra", "opentype/noto/NotoSerifCJK-SemiBold.ttc", 3, "ming"},
      {"fonts-wqy-zenhei", "truetype/wqy/wqy-zenhei.ttc", 0, "hei"},
      {"fonts-ipafont-gothic", "opentype/ipafont-gothic/ipag.ttf", 0, "gothic"},
      {"fonts-ipafont-mincho", "opentype/ipafont-mincho/ipam.ttf", 0, "mincho"},
      {"fonts-ipaexfont-gothic", "opentype/ipaexfont-gothic/ipaexg.ttf", 0, "gothic"},
      {"fonts-ipaexfont-mincho", "opentype/ipaexfont-mincho/ipaexm.ttf", 0, "mincho"},
      {"fonts-nanum", "truetype/nanum/NanumGothic.ttf", 0, "gothic"},
      {"fonts-nanum", "truetype/nanum/NanumMyeongjo.ttf", 0, "myeongjo"},
      {"fonts-nanum", "truetype/nanum/NanumBarunGothic.ttf", 0, "gothic"},
      {"fonts-nanum", "truetype/nanum/NanumSquareR.ttf", 0, "gothic"},
      {"fonts-nanum-extra", "truetype/nanum/NanumSquareRoundR.ttf", 0, "rounded"},
      {"fonts-nanum-extra", "truetype/nanum/NanumPen.ttf", 0, "hand-drawn"},
      {"fonts-nanum-extra", "truetype/nanum/NanumBarunpenR.ttf", 0, "hand-drawn"},
      {"fonts-nanum-extra", "truetype/nanum/NanumBrush.ttf", 0, "hand-drawn"},
      {"fonts-lexi-saebom", "truetype/lexi/LexiSaebomR.ttf", 0, "myeongjo"},
      {"fonts-cwtex-kai", "truetype/cwtex/cwkai.ttf", 0, "kai"},
      {"fonts-cwtex-fs", "truetype/cwtex/cwfs.ttf", 0, "fangsong"},
      {"fonts-smiley-sans", "truetype/smiley-sans/SmileySans-Oblique.ttf", 0, "hei"},
      {"fonts-mplus", "opentype/mplus/Mplus1-Regular.otf", 0, "gothic"},
      {"fonts-mplus", "opentype/mplus/Mplus2-Medium.otf", 0, "rounded"},
      {"fonts-konatu", "truetype/konatu/Konatu.ttf", 0, "gothic"},
      {"fonts-seto", "truetype/seto/setofont.ttf", 0, "hand-drawn"},
      {"fonts-dejavu-core", "truetype/dejavu/DejaVuSans.ttf", 0, "latin"},
      {"fonts-dejavu-core", "truetype/dejavu/DejaVuSerif.ttf", 0, "latin"},
      {"fonts-dejavu-core", "truetype/dejavu/DejaVuSans-Bold.ttf", 0, "latin"},
  };
  return fonts;
}

// Expects a non-null package name and matches it whole: fonts-nanum is a core package,
// fonts-nanum-extra is not.
bool is_core_package(const char* package) {
  static const char* const kCore[] = {"fonts-noto-cjk", "fonts-wqy-zenhei",   "fonts-ipafont-gothic",
                                      "fonts-ipafont-mincho", "fonts-nanum", "fonts-cwtex-kai",
                                      "fonts-dejavu-core"};
  for (const char* core : kCore) {
    // The conversion to std::string makes this a comparison of characters; comparing the two
    // pointers would depend on where the literals are stored.
    if (std::string(core) == package) return true;
  }
  return false;
}

// Filters the full table at each call, so a font added there under a core package is included
// without a change here. As the tables stand, 21 of the 36 entries remain.
std::vector<FontEntry> core_training_fonts() {
  std::vector<FontEntry> out;
  for (const FontEntry& f : training_fonts()) {
    if (is_core_package(f.package)) out.push_back(f);
  }
  return out;
}

// None of these packages occurs in training_fonts(), which keeps the measurement on designs the
// samples were not drawn from. A font added here must stay out of that table. The styles, in
// contrast, are shared with it.
const std::vector<FontEntry>& unseen_fonts() {
  static const std::vector<FontEntry> fonts{
      {"fonts-horai-umefont", "truetype/horai-umefont/ume-tgo4.ttf", 0, "gothic"},
      {"fonts-horai-umefont", "truetype/horai-umefont/ume-tmo3.ttf", 0, "mincho"},
      {"fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf", 0, "hei"},
      {"fonts-arphic-gkai00mp", "truetype/arphic-gkai00mp/gkai00mp.ttf", 0, "kai"},
      {"fonts-alee", "truetype/alee/Bandal.ttf", 0, "gothic"},
      {"fonts-alee", "truetype/alee/Guseul.ttf", 0, "myeongjo"},
      {"fonts-alee", "truetype/alee/Eunjin.ttf", 0, "gothic"},
      {"fonts-alee", "truetype/alee/Bangwool.ttf", 0, "rounded"},
      {"fonts-alee", "truetype/alee/EunjinNakseo.ttf", 0, "hand-drawn"},
  };
  return fonts;
}

// The result follows the order of names, and within one name the order of from. A name given twice
// adds its entries twice, and an empty list of names gives an empty result.
std::vector<FontEntry> fonts_named(const std::vector<std::string>& names, const std::vector<FontEntry>& from,
                                   const std::string& described) {
  std::vector<FontEntry> out;
  for (const std::string& name : names) {
    // Counted afresh for each name, so a match for one name cannot hide that another has none.
    size_t found = 0;
    for (const FontEntry& f : from) {
      // Only the last part of the path is compared, so names are given without directories. The
      // comma keeps both actions under the if. NotoSansCJK-Regular.ttc looked up in
      // training_fonts() adds four entries.
      if (std::filesystem::path(f.file).filename().string() == name) out.push_back(f), ++found;
    }
    if (found == 0) throw std::string("unknown font ") + name + ": name a file of " + described;
  }
  return out;
}

// Keeps the order and number of the entries. Only the presence of the file is checked here, not
// whether it contains the face index.
std::vector<ResolvedFont> resolve_fonts(const std::vector<FontEntry>& fonts, const std::filesystem::path& dir) {
  std::vector<ResolvedFont> out;
  for (const FontEntry& f : fonts) {
    // The files in the tables are relative paths, as joining requires: an absolute path on the
    // right would replace dir.
    const std::filesystem::path path = dir / f.file;
    if (!std::filesystem::is_regular_file(path)) {
      throw std::string("missing font ") + path.string() + ": install the Debian package " + f.package;
    }
    out.push_back({f, path.string()});
  }
  return out;
}

}  // namespace dictionary_builder
