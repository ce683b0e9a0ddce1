// The lookups of a font description and the loading of the resource.
#include "language_models/font_metrics/font_metrics.h"

#include <string>
#include <utility>

#include "language_models/font_metrics/font_metrics_records.h"
#include "serialization/resource_loading.h"

namespace ocr {

const GlyphMetrics* FontDescription::find_glyph(char16_t c) const {
  const GlyphEntry* entry = features.find(c);
  return entry != nullptr ? &entry->second : nullptr;
}

const int32_t* FontDescription::find_kerning(char16_t left, char16_t right) const {
  const PairEntry* entry = kerning.find(CharacterPair{left, right});
  return entry != nullptr ? &entry->second : nullptr;
}

const GlyphMetrics& FontDescription::require_glyph(char16_t c) const {
  const GlyphMetrics* glyph = find_glyph(c);
  if (glyph == nullptr) throw std::string("get: key not found in hash map");
  return *glyph;
}

void load_font_metrics_file(AllFontMetrics& target, const std::string& root_name, const std::filesystem::path& path) {
  // Read into a fresh object so that a failed load leaves nothing half
  // filled behind for a cache to hand out.
  AllFontMetrics loaded;
  common::load_object_from_file(loaded, root_name, path);
  target = std::move(loaded);
}

void load_font_metrics(AllFontMetrics& target, const std::filesystem::path& path) {
  load_font_metrics_file(target, "font_metrics", path);
}

}  // namespace ocr
