// The general engine library's loader over the real libkov15.so: the record
// it builds, what loaders share and what each loads, the release of the
// lexicon library by the last record, and failures that store nothing.
#include "adapters/kov/kov_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/text/utf8.h"
#include "tests/support/page_renderer.h"
#include "tests/test_out_dir.h"

namespace {

namespace kov = common::kov;

std::vector<std::u16string> data_directories() { return {common::decode_utf8(ASIAN_TEST_DATA_DIR)}; }

std::u16string as_directory(const std::filesystem::path& path) { return common::decode_utf8(path.string()); }

// The stream is a temporary, so it is flushed and closed when the statement ends. That matters
// because the loader reads the file straight after this returns.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Both managers stay alive to the end of the test, so shared and separate handles can be told
// apart by comparing the two records. The first constructor flag picks the lexicon: true fills
// `eng_lex` and leaves `nop_lex` null, false does the reverse.
TEST(KovLoader, LoadsTheLexiconTheManagerAsksForAndSharesTheLexiconLibrary) {
  ocr::KOVRessourceManager english(true, false, false);
  ocr::KOVRessourceManager other(false, false, false);
  ocr::load_kov_ressources(english, data_directories(), u"", u"");
  ocr::load_kov_ressources(other, data_directories(), u"", u"");
  ASSERT_NE(english.kov_ressources, nullptr);
  ASSERT_NE(other.kov_ressources, nullptr);
  const auto& e = english.kov_ressources->handles();
  const auto& o = other.kov_ressources->handles();
  EXPECT_NE(e.eng_lex, nullptr);
  EXPECT_TRUE(e.owns_eng_lex);
  EXPECT_EQ(e.nop_lex, nullptr);
  EXPECT_NE(o.nop_lex, nullptr);
  EXPECT_EQ(o.eng_lex, nullptr);
  // Recognition data belongs to one record, so two loads give two handles, while the lexicon
  // library just below is one handle for both records.
  EXPECT_NE(e.ocr, o.ocr);
  EXPECT_EQ(e.vesklex, o.vesklex);
  EXPECT_EQ(common::KOVRessources::vesklex_handle(), e.vesklex);
  // Two loads have run by now and the count is still 1, so a second load must reuse the module
  // instead of opening it again.
  EXPECT_EQ(ocr::kov_module_loads(), 1);
  EXPECT_EQ(e.asian_library, nullptr);
  EXPECT_EQ(e.mervo_library, nullptr);
  // Entries the library has are resolved, the reserved ones stay null.
  EXPECT_NE(english.kov_ressources->function(kov::kovD_set_status_report), nullptr);
  EXPECT_NE(english.kov_ressources->function(kov::kovD_create_kov_clone_full), nullptr);
  // Slots from `kNamedEntries` up to `kFunctionCount` have no entry behind them and must read as
  // null. The streamed index tells which slot broke the rule.
  for (std::size_t k = kov::kNamedEntries; k < common::KOVRessources::kFunctionCount; ++k) {
    EXPECT_EQ(english.kov_ressources->function(k), nullptr) << k;
  }
}

TEST(KovLoader, TheLastRecordReleasesTheLexiconLibraryAndTheNextLoadTakesItAgain) {
  {
    ocr::KOVRessourceManager manager(true, false, false);
    ocr::load_kov_ressources(manager, data_directories(), u"", u"");
    // An exact count of 1 holds only if no record from an earlier test is still alive, so managers
    // in this suite are locals that die with their test.
    EXPECT_EQ(common::KOVRessources::live_count(), 1);
    // This second owner keeps the record alive when the manager drops its pointer two statements
    // later. The lexicon library must therefore still be loaded at that point, and goes only when
    // `held` leaves the scope.
    auto held = manager.kov_ressources;
    manager.kov_ressources.reset();
    EXPECT_NE(common::KOVRessources::vesklex_handle(), nullptr);
  }
  EXPECT_EQ(common::KOVRessources::live_count(), 0);
  EXPECT_EQ(common::KOVRessources::vesklex_handle(), nullptr);
  // A load after the count has fallen to zero must fetch the lexicon library afresh. The new
  // handle is compared with the record's own copy, not with the earlier address, which the system
  // may or may not hand out again.
  ocr::KOVRessourceManager again(false, false, false);
  ocr::load_kov_ressources(again, data_directories(), u"", u"");
  EXPECT_NE(common::KOVRessources::vesklex_handle(), nullptr);
  EXPECT_EQ(again.kov_ressources->handles().vesklex, common::KOVRessources::vesklex_handle());
}

// Each case spoils one input of an otherwise complete directory. The load must then throw, leave
// the manager's pointer null and bring the live count back to 0.
TEST(KovLoader, FailuresStoreNoRecordAndGiveBackTheirCount) {
  const auto dir = test_support::test_out_dir("adapters_kov");
  struct Case {
    const char* name;
    std::string latin_ocr;  // empty: no file
    bool with_lexicon;
    std::string message_start;
  };
  const Case cases[] = {
      {"no recognition data", "", true, "error while searching for file"},
      {"recognition data naming no language", "version 1\n", true, "error in kov: File reading problem\n"},
      {"no lexicon", "language eng\n", false, "error while searching for file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto case_dir = dir / c.name;
    std::filesystem::create_directories(case_dir);
    // The directory can survive from an earlier run, and a leftover file would turn a "missing
    // file" case into a different one. Removing a file that is not there is no error.
    std::filesystem::remove(case_dir / "latin.ocr");
    std::filesystem::remove(case_dir / "nop.vlex");
    if (!c.latin_ocr.empty()) write_file(case_dir / "latin.ocr", c.latin_ocr);
    if (c.with_lexicon) write_file(case_dir / "nop.vlex", "vlex 1\ndictionary no\n");
    // With the first flag false the loader wants the `nop` lexicon, which is why `nop.vlex` is the
    // file that the cases write or leave out.
    ocr::KOVRessourceManager manager(false, false, false);
    try {
      ocr::load_kov_ressources(manager, {as_directory(case_dir)}, u"", u"");
      // This records the failure without leaving the test, so the checks after the `try` still run
      // for the case.
      ADD_FAILURE() << "loaded";
    } catch (const std::string& text) {
      // Only the start is compared, since the message may go on after it. `substr` clamps the
      // length, so a shorter message gives a plain mismatch and not an exception.
      EXPECT_EQ(text.substr(0, c.message_start.size()), c.message_start) << text;
    }
    EXPECT_EQ(manager.kov_ressources, nullptr);
    // Checked inside the loop, so a count that was not given back is reported under the case that
    // caused it.
    EXPECT_EQ(common::KOVRessources::live_count(), 0);
  }
}

// The third constructor flag asks for the Asian module and the second for the other one. The two
// refusals are thrown as different types, a `std::string` and a `const char*`, so a caller has to
// catch both.
TEST(KovLoader, OptionalModulesTheLibraryDoesNotProvideAreRefused) {
  ocr::KOVRessourceManager asian(false, false, true);
  try {
    ocr::load_kov_ressources(asian, data_directories(), u"asian.bin", u"");
    ADD_FAILURE() << "loaded";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "error while loading asian lib : vesk_asian_ocr.dll");
  }
  ocr::KOVRessourceManager mervo(false, true, false);
  try {
    ocr::load_kov_ressources(mervo, data_directories(), u"", u"mervo.bin");
    ADD_FAILURE() << "loaded";
  } catch (const char* text) {
    // The exception is a bare pointer, so the characters are compared; an `EXPECT_EQ` here would
    // compare addresses.
    EXPECT_STREQ(text, "Error while running load_latin_rnn_library");
  }
  EXPECT_EQ(asian.kov_ressources, nullptr);
  EXPECT_EQ(mervo.kov_ressources, nullptr);
  EXPECT_EQ(common::KOVRessources::live_count(), 0);
}

// Drives the library through the function table alone, in the order it is used: create a handle,
// attach recognition data and lexicon, set the image, recognise, walk the output, free the output,
// destroy the handle.
TEST(KovLibrary, ReadsARenderedLineThroughTheLoadedTable) {
  const auto font = test_support::latin_font();
  if (!test_support::font_available(font)) GTEST_SKIP() << "no Latin font";
  test_support::PageLayout layout;
  layout.width_inches = 4.0;
  layout.height_inches = 1.2;
  layout.margin_inches = 0.3;
  const auto page = test_support::render_page({{U"Hello world", font}}, layout);
  ocr::KOVRessourceManager manager(true, false, false);
  ocr::load_kov_ressources(manager, data_directories(), u"", u"");
  // A reference into the record that `manager` owns, so the manager has to outlive the last call
  // made through it.
  const auto& table = *manager.kov_ressources;
  std::string error;
  void* kov_handle = table.call<kov::kovD_create_kov>(nullptr, &error);
  ASSERT_NE(kov_handle, nullptr);
  table.call<kov::kovD_set_env_ocr>(kov_handle, table.handles().ocr);
  // `eng_lex` is filled because the manager was built with its first flag true; a manager built
  // with false would have it null and hold `nop_lex` instead.
  table.call<kov::kovD_set_env_lex>(kov_handle, table.handles().vesklex, table.handles().eng_lex);
  const auto& image = page.binarized;
  // The width passed is that of the whole row in bits, padding included, and not the image's own
  // width: a row of 152 bytes is announced as 1216 pixels.
  table.call<kov::kov_set_image>(kov_handle, image.get_row(0), image.get_bytes_per_row() * 8, image.get_height(),
                                 image.get_bytes_per_row());
  void* output = nullptr;
  ASSERT_EQ(table.call<kov::kovOcr>(kov_handle, &output), 0);
  ASSERT_NE(output, nullptr);
  std::u16string text;
  char16_t buffer[kKovTextUnits];
  // The walks nest as zone, line, word and blob. A negative index ends a level, and 0 is a valid
  // first element, so the loops test for `>= 0`.
  for (int32_t zone = table.call<kov::kov_get_zone_first>(kov_handle); zone >= 0;
       zone = table.call<kov::kov_get_zone_next>(kov_handle, zone)) {
    for (int32_t line = table.call<kov::kov_get_zone_first_child>(kov_handle, zone); line >= 0;
         line = table.call<kov::kov_get_line_next_in_parent>(kov_handle, line)) {
      for (int32_t word = table.call<kov::kov_get_line_first_word>(kov_handle, line); word >= 0;
           word = table.call<kov::kov_get_word_next_in_line>(kov_handle, word)) {
        // The space goes before a word once there is text, which leaves none at the end. Words on
        // different lines would be joined in the same way.
        if (!text.empty()) text += u' ';
        for (int32_t blob = table.call<kov::kov_get_word_first_blob>(kov_handle, word); blob >= 0;
             blob = table.call<kov::kov_get_blob_next_in_word>(kov_handle, blob)) {
          EXPECT_GT(table.call<kov::kov_get_blob_nbr_alternatives>(kov_handle, blob), 0);
          // The buffer is overwritten for each blob, and appending it reads up to the terminating
          // zero, so the text has to be taken before the next call.
          table.call<kov::kov_get_blob_solution>(kov_handle, blob, buffer);
          text += buffer;
        }
      }
    }
  }
  EXPECT_EQ(text, u"Hello world");
  int32_t height = 0, width = 0;
  table.call<kov::kov_get_page_size>(kov_handle, &height, &width);
  // Only the height is compared, because the width given to the library was the padded one and can
  // exceed the image's.
  EXPECT_EQ(height, image.get_height());
  table.call<kov::kovFreeOnlyOutput>(kov_handle, output);
  // Freeing the output leaves the handle usable but empty: the zone walk now ends at once with -1.
  // The handle itself is destroyed afterwards.
  EXPECT_EQ(table.call<kov::kov_get_zone_first>(kov_handle), -1);
  table.call<kov::kovD_destroy_kov>(kov_handle);
}

}  // namespace
