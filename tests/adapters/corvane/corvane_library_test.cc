// Loading and release of the outside engine library: load and close cycles
// from bin/ and from copies in other directories, the file name in a failed
// load's text, a retry once the file is in place, tables that keep the
// library mapped after a close, and a library without the entry points.
#include "adapters/corvane/corvane_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_out_dir.h"

namespace {

using common::get_corvane_library;

const std::filesystem::path kBin = std::filesystem::path(ASIAN_BINARY_DIR) / "bin";

void close_all() {
  common::close_corvane_engine_library();
  common::close_corvane_scr_library();
}

TEST(CorvaneLibrary, LoadCloseCyclesReopenTheLibrary) {
  close_all();
  EXPECT_EQ(get_corvane_library(u"", true), nullptr) << "nothing loaded, nothing made";
  const auto first = get_corvane_library(kBin.u16string(), false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->handle_, nullptr);
  EXPECT_EQ(first->path_, (kBin / "kvolnumx.dll").u16string());
  // A loaded library is answered whatever the directory, and not reopened.
  EXPECT_EQ(get_corvane_library(u"/nonexistent", false), first);
  EXPECT_EQ(get_corvane_library(u"", true), first);
  close_all();
  close_all();  // twice: the second finds nothing loaded
  EXPECT_EQ(get_corvane_library(u"", true), nullptr);
  EXPECT_NE(first->handle_, nullptr) << "a holder of the record keeps it mapped";
  const auto second = get_corvane_library(u"", false);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->path_, u"kvolnumx.dll");
  close_all();
}

TEST(CorvaneLibrary, AFailedLoadNamesTheFileAndARetryFindsIt) {
  close_all();
  const auto dir = test_support::test_out_dir("adapters_corvane_out/library_retry");
  std::filesystem::remove(dir / "libkvolnumx.so");
  try {
    get_corvane_library(dir.u16string(), false);
    ADD_FAILURE() << "loaded from an empty directory";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "Could not open lib kvolnumx.dll");
  }
  const auto failed = get_corvane_library(u"", true);
  ASSERT_NE(failed, nullptr) << "the failed record stays without handle";
  EXPECT_EQ(failed->handle_, nullptr);
  try {
    get_corvane_library(u"relative/dir", false);
    ADD_FAILURE() << "a relative directory was taken";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "Could not open lib kvolnumx.dll, reason: the directory given is not absolute");
  }
  std::filesystem::copy_file(kBin / "libkvolnumx.so", dir / "libkvolnumx.so");
  const auto loaded = get_corvane_library(dir.u16string(), false);
  ASSERT_NE(loaded->handle_, nullptr);
  close_all();
}

TEST(CorvaneLibrary, TablesKeepTheLibraryAfterAClose) {
  close_all();
  std::shared_ptr<ocr::Corvane_functions> table = ocr::make_corvane_functions();
  ASSERT_NE(table->library, nullptr);
  const std::shared_ptr<common::shared_library> record = table->library;
  close_all();
  EXPECT_EQ(get_corvane_library(u"", true), nullptr);
  EXPECT_NE(record->handle_, nullptr);
  // The entries still lead into the mapped library.
  void* dictionary = &table;
  const char16_t missing[] = u"/nonexistent/dictionary.dic";
  EXPECT_EQ(table->Olvu_ore_dic_read_base_wc(reinterpret_cast<const uint16_t*>(missing), &dictionary),
            KVOLNUMX_ERROR_FILE);
  EXPECT_EQ(dictionary, nullptr);
  EXPECT_EQ(table->Olvu_ore_dic_term_base(&dictionary), KVOLNUMX_OK);
}

TEST(CorvaneLibrary, ALibraryWithoutTheEntryPointsGivesNoTable) {
  close_all();
  const auto dir = test_support::test_out_dir("adapters_corvane_out/library_foreign");
  std::filesystem::copy_file(kBin / "libprepro.so", dir / "libkvolnumx.so",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_NE(get_corvane_library(dir.u16string(), false)->handle_, nullptr);
  try {
    ocr::make_corvane_functions();
    ADD_FAILURE() << "a table of null entries";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "error, the library kvolnumx.dll has no entry point Olvu_ore_dic_read_base_wc");
  }
  close_all();
}

}  // namespace
