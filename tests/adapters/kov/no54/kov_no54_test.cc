// A library without kovD_create_kov_clone_full is refused, nothing of its
// data is loaded, and the refusal stores nothing.
#include <gtest/gtest.h>

#include <string>

#include "adapters/kov/kov_loader.h"

namespace {

TEST(KovLoaderWithoutFullClone, RefusesTheLibraryAndKeepsNoRecord) {
  ocr::KOVRessourceManager manager(false, false, false);
  const std::vector<std::u16string> directories = {u"" KOV_DATA_DIR};
  try {
    ocr::load_kov_ressources(manager, directories, u"", u"");
    FAIL() << "the library was accepted";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "error while loading kov, could not find function kovD_create_kov_clone_full in kov15.dll");
  }
  EXPECT_EQ(manager.kov_ressources, nullptr);
  EXPECT_NE(ocr::get_kov_function("kovD_create_kov_clone"), nullptr);
  EXPECT_EQ(common::KOVRessources::vesklex_handle(), nullptr);
  EXPECT_EQ(common::KOVRessources::live_count(), 0);
}

}  // namespace
