// A library without kovD_create_kov_clone is refused before the clone's full
// form is looked up, and the refusal stores nothing.
#include <gtest/gtest.h>

#include <string>

#include "adapters/kov/kov_loader.h"

namespace {

TEST(KovLoaderWithoutClone, RefusesTheLibraryAndKeepsNoRecord) {
  ocr::KOVRessourceManager manager(true, false, false);
  const std::vector<std::u16string> directories = {u"" KOV_DATA_DIR};
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      ocr::load_kov_ressources(manager, directories, u"", u"");
      FAIL() << "the library was accepted";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "error while loading kov, could not find function kovD_create_kov_clone in kov15.dll");
    }
    EXPECT_EQ(manager.kov_ressources, nullptr);
  }
  // The module itself opened once and stays open; only its table is refused.
  EXPECT_EQ(ocr::kov_module_loads(), 1);
  EXPECT_NE(ocr::get_kov_function("kovD_create_kov_clone_full"), nullptr);
  EXPECT_EQ(ocr::get_kov_function("kovD_create_kov_clone"), nullptr);
  EXPECT_EQ(common::KOVRessources::live_count(), 0);
}

}  // namespace
