// The nearest-neighbour resources manager: one load, kept only once good.
#include "segmentation/segmentor/nearest_neighbor_ressources_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/core/exceptions.h"
#include "tools/power_table/power_table.h"
#include "tests/test_out_dir.h"

namespace {

using ocr_asian::NearestNeighborRessourcesManager;

// The directory is created if needed but not emptied, so files of an earlier run may still be
// there.
std::filesystem::path out_dir() {
  const auto dir = test_support::test_out_dir("segmentation_test_out/manager");
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(NearestNeighborRessourcesManager, AnswersItsClassName) {
  NearestNeighborRessourcesManager manager;
  const common::RessourcesManager& base = manager;
  EXPECT_EQ(base.get_class_name(), "NearestNeighborRessourcesManager");
}

TEST(NearestNeighborRessourcesManager, MissingPathIsRefusedWithItsMessage) {
  NearestNeighborRessourcesManager manager;
  const auto path = out_dir() / "nowhere.bin";
  // The error is thrown as a plain std::string, and catching it lets the whole text be compared,
  // final newline included; EXPECT_THROW would check only the type.
  try {
    manager.get_fast_power_function(path);
    FAIL();
  } catch (const std::string& message) {
    EXPECT_EQ(message, "The file " + path.string() + "does not exist\n");
  }
}

TEST(NearestNeighborRessourcesManager, FailedLoadIsNotKeptAndTheNextCallLoads) {
  const auto dir = out_dir() / "retry";
  std::filesystem::create_directories(dir);
  // Three bytes are put at the path, so the file exists and the failure comes from loading it, not
  // from the missing-path check. Truncating also replaces a good table left by an earlier run.
  const auto path = dir / "fast_invert_x_power_y.bin";
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << "abc"; }
  NearestNeighborRessourcesManager manager;
  EXPECT_THROW(manager.get_fast_power_function(path), std::string);
  EXPECT_THROW(manager.get_fast_power_function(path), std::string);  // tried again, not an empty table
  // Good tables go into the same directory, so the path that failed twice now loads through the
  // same manager.
  power_table::write_power_table_files(dir, power_table::make_inverse_table());
  const auto function = manager.get_fast_power_function(path);
  ASSERT_NE(function, nullptr);
  // 1/64 is a power of two, exact in a double (0.015625), so strict equality can be asked.
  EXPECT_EQ((*function)(64.0), 1.0 / 64);
}

TEST(NearestNeighborRessourcesManager, LoadsOnceAndIgnoresLaterPaths) {
  const auto dir = out_dir() / "once";
  power_table::write_power_table_files(dir, power_table::make_inverse_table());
  NearestNeighborRessourcesManager manager;
  const auto first = manager.get_fast_power_function(dir / "fast_invert_x_power_y.xml");
  // This name is never written; a manager that looked at the path again would throw here.
  const auto second = manager.get_fast_power_function(dir / "no_such_file.bin");
  EXPECT_EQ(first, second);
}

}  // namespace
