// The exported interface over a test engine: reading (views, page box,
// cancellation, geometry checks), the result walk and its getters, options
// and character sets, handle checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "asian_ocr.h"
#include "api/handles.h"
#include "engine/ocr_engine.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_result.h"
#include "foundation/image/image.h"
#include "foundation/resources/ressources_manager.h"

namespace {

// A test engine whose read reports progress and returns one line of blobs
// placed at x = 0, 10, 20 ... in the coordinates of the image it was given.
class TestEngine : public ocr::OCREngine {
 public:
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  // Records what arrives, reports halfway, then either throws, returns a lone character or builds
  // a full result. The halfway report comes before the throw, so a callback gets a chance to
  // cancel even a read that is going to fail.
  std::shared_ptr<ocr::OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                       ocr::MetaData*) override {
    seen_width = page.get_width();
    seen_height = page.get_height();
    seen_type = page.get_type();
    monitor->progress(50);
    // Throws a plain C string, which asian_read turns into its failure code -10004 with the same
    // words as the handle's error text.
    if (fail_with != nullptr) throw fail_with;
    if (single_character) {
      auto one = std::make_shared<ocr::BasicSingleCharResult>();
      one->candidates = {{u"\u4e00", 1.0, false}};
      return one;
    }
    auto result = std::make_shared<ocr::BasicOCRResult>();
    int32_t next = -1;
    // Runs backwards because each blob must name its successor, whose id is known only once it has
    // been added. For "abc" the blob of c goes in first with next_blob -1, then b, then a, and
    // next ends as the id of a, which the word needs as first_blob.
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
      ocr::BasicBlob blob;
      blob.next_blob = next;
      blob.value = std::u16string(1, text[i]);
      // The order here is right, bottom, left, top. For i = 1 that is 18, 9, 10, 0, while
      // asian_get_bbox_blob answers left, right, top, bottom: 10, 18, 0, 9.
      blob.coordinates = Box{10.0 * i + 8, 9, 10.0 * i, 0};
      blob.local_proba = 0.25 * i;
      blob.global_proba = 0.5;
      next = result->blobs().add(blob);
    }
    ocr::BasicWord word;
    word.first_blob = next;
    ocr::BasicLine line;
    line.first_word = result->words().add(word);
    line.coordinates = Box{10.0 * text.size(), 9, 0, 0};
    ocr::BasicZone zone;
    zone.first_line = result->lines().add(line);
    // The direction is copied into the zone at read time, so a change made by
    // asian_set_text_direction shows in the next result and not in one already read.
    zone.text_direction = direction;
    result->set_first_zone(result->zones().add(zone));
    // States the size of the image the engine was handed. When a box was given this is the size of
    // the view, and the reading export has to replace it with that of the full image.
    result->set_page_bounding_box(Box{static_cast<double>(page.get_width()),
                                      static_cast<double>(page.get_height()), 0, 0});
    monitor->progress(100);
    return result;
  }
  int get_nb_languages() const override { return 2; }
  common::LanguageTag get_nth_language(int n) const override { return n == 0 ? common::JAPANESE : common::ENGLISH; }
  void set_text_direction(int d) override { direction = d; }
  void set_character_set(const CharacterSet& set) override { characters = set; }
  CharacterSet get_default_character_set() const override { return CharacterSet(u"ab", false); }

  std::u16string text = u"abc";
  int direction = 2;
  int seen_width = 0, seen_height = 0, seen_type = -1;
  const char* fail_with = nullptr;
  bool single_character = false;  // a result that refuses a page box
  CharacterSet characters;
};

class Exports : public ::testing::Test {
 protected:
  // Puts the engine straight into a bare handle, so no engine file is needed. The handle and the
  // fixture share ownership, which lets a test alter the engine between calls.
  void SetUp() override {
    handle_ = ocr::api::new_engine_handle();
    engine_ = std::make_shared<TestEngine>();
    handle_->engine_ = engine_;
    result_ = asian_create_ocr_result();
    pixels_.assign(static_cast<size_t>(kWidth) * kHeight, 255);
  }
  void TearDown() override {
    asian_delete_ocr_result(result_);
    asian_close(handle_);
  }
  // One byte per pixel in format 2, so a row takes kWidth bytes. A null box reads the whole image,
  // and the final 1000 is the end value that a progress callback is told.
  int read(const double* box = nullptr, asian_progress_callback cb = nullptr, void* ctx = nullptr) {
    return asian_read(handle_, result_, pixels_.data(), kWidth, kHeight, kWidth, 2, 300, 300, box, cb, ctx, 0,
                      1000);
  }
  // Follows the first page, zone, line and word down to the blobs, then the next-blob links until
  // an id is negative. The ids come back in reading order, which is the reverse of the order in
  // which the engine added them.
  std::vector<int> blobs() {
    const int page = asian_get_first_page(result_);
    const int zone = asian_get_first_text_zone(result_, page);
    const int line = asian_get_first_line(result_, zone);
    const int word = asian_get_first_word(result_, line);
    std::vector<int> ids;
    for (int b = asian_get_first_blob(result_, word); b >= 0; b = asian_get_next_blob(result_, b)) ids.push_back(b);
    return ids;
  }

  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 800;
  EngineHandle* handle_ = nullptr;
  std::shared_ptr<TestEngine> engine_;
  ResultHandle* result_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(Exports, ReadAndWalkTheResult) {
  ASSERT_EQ(read(), 0) << asian_get_last_error(handle_);
  EXPECT_EQ(engine_->seen_width, kWidth);
  EXPECT_EQ(engine_->seen_type, 2);
  const std::vector<int> ids = blobs();
  ASSERT_EQ(ids.size(), 3u);
  char16_t value[4];
  ASSERT_EQ(asian_get_blob_value(result_, ids[2], value, 4), 0);
  EXPECT_EQ(std::u16string(value), u"c");
  double box[4];
  asian_get_bbox_blob(result_, ids[1], box);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{10, 18, 0, 9}));
  double proba = -1;
  asian_get_blob_local_proba(result_, ids[2], &proba);
  // The engine gives blob i a local probability of 0.25 * i, so c at index 2 has 0.5.
  EXPECT_EQ(proba, 0.5);
  EXPECT_EQ(asian_get_next_page(result_, asian_get_first_page(result_)), -1);
  EXPECT_EQ(asian_get_blob_font_name(result_, ids[0]), 5);
  EXPECT_EQ(asian_which_text_direction(result_, 0), 2);
}

TEST_F(Exports, ABoxReadsAViewAndReportsFullImageCoordinates) {
  // Left, right, top, bottom: the view is 110 - 10 = 100 wide and 220 - 20 = 200 high. The engine
  // sees just that, yet the result must speak of the full 1000 x 800 page, with each blob moved by
  // 10 across and 20 down.
  const double box[4] = {10, 110, 20, 220};
  ASSERT_EQ(read(box), 0) << asian_get_last_error(handle_);
  EXPECT_EQ(engine_->seen_width, 100);
  EXPECT_EQ(engine_->seen_height, 200);
  double page[4];
  asian_get_bbox_page(result_, asian_get_first_page(result_), page);
  EXPECT_EQ(std::vector<double>(page, page + 4), (std::vector<double>{0, 1000, 0, 800}));
  double blob[4];
  asian_get_bbox_blob(result_, blobs()[0], blob);
  EXPECT_EQ(blob[0], 10);  // placed at x 0 in the view
  EXPECT_EQ(blob[2], 20);
}

// Any negative answer stops the read. The address of this function also serves below as a non-null
// entry for the table of KOV functions.
int cancel_at_first(void*, int, int, int) { return -1; }

struct Seen {
  std::vector<int> values;
};
// Needs ctx to point to a Seen that outlives the read. The end value it checks is the 1000 passed
// by the fixture's read().
int record(void* ctx, int extra, int value, int end) {
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(end, 1000);
  static_cast<Seen*>(ctx)->values.push_back(value);
  return 0;
}

TEST_F(Exports, CallbackReportsAndANegativeAnswerCancelsKeepingTheOldResult) {
  Seen seen;
  ASSERT_EQ(read(nullptr, record, &seen), 0);
  // The engine's percentages are scaled to the end value: 50 becomes 500 and 100 becomes 1000.
  EXPECT_EQ(seen.values, (std::vector<int>{500, 1000}));
  const int first_blob = blobs()[0];

  // A different text makes the two results distinguishable: had the canceled read replaced the
  // stored result, the blob would no longer give a.
  engine_->text = u"xyz";
  // The callback ignores its context, but a non-null one is required for it to be called at all.
  // The last check passes null with the same callback and the read runs to its end.
  int context = 0;
  EXPECT_EQ(read(nullptr, cancel_at_first, &context), -10004);
  EXPECT_STREQ(asian_get_last_error(handle_), "Processing has been canceled");
  char16_t value[2];
  ASSERT_EQ(asian_get_blob_value(result_, first_blob, value, 2), 0);
  EXPECT_EQ(value[0], u'a');  // still the earlier result

  EXPECT_EQ(read(nullptr, cancel_at_first, nullptr), 0);  // no context: never called
}

TEST_F(Exports, FailuresOfTheEngineBecomeTheReadCode) {
  engine_->fail_with = "set_deskew is not implemented for your engine.";
  EXPECT_EQ(read(), -10004);
  EXPECT_STREQ(asian_get_last_error(handle_), "set_deskew is not implemented for your engine.");
  EXPECT_EQ(asian_get_first_page(result_), -1);  // nothing was stored
}

TEST_F(Exports, AResultRefusingThePageBoxFailsTheReadButTheHandleHoldsIt) {
  ASSERT_EQ(read(), 0);
  // The engine now returns a result that cannot take a page box. With a box the result is stored
  // in the handle first and the page box set afterwards, so the read answers -10004 while the
  // handle already holds the new character.
  engine_->single_character = true;
  const double box[4] = {10, 110, 20, 220};
  EXPECT_EQ(read(box), -10004);
  EXPECT_STREQ(asian_get_last_error(handle_), "error, this OCR result does not support set_page_bounding_box");
  char16_t value[2];
  ASSERT_EQ(asian_get_blob_value(result_, 0, value, 2), 0);
  EXPECT_EQ(value[0], u'\u4e00');  // the new single character, not the earlier line
  EXPECT_EQ(read(), 0);             // without a box no page box is set
  // The result was given a single candidate, so blob 0 has no alternate.
  EXPECT_EQ(asian_get_next_alternate_blob(result_, 0), -1);
}

TEST_F(Exports, ImpossibleGeometryIsRefusedBeforeTheEngineRuns) {
  struct Case {
    int width, height, bytes_per_row, format;
    std::vector<double> box;
  };
  // In order: no width, negative height, then rows too short for 100 pixels (format 2 needs 100
  // bytes, format 3 needs 300, format 1 needs 13 for one bit per pixel), then boxes that pass the
  // right edge, start left of the image, have no width, or have their bottom above their top.
  const Case cases[] = {
      {0, 10, 10, 2, {}},         {10, -1, 10, 2, {}},          {100, 10, 99, 2, {}},
      {100, 10, 299, 3, {}},      {100, 10, 12, 1, {}},         {100, 10, 100, 2, {5, 101, 0, 10}},
      {100, 10, 100, 2, {-1, 50, 0, 10}}, {100, 10, 100, 2, {50, 50, 0, 10}}, {100, 10, 100, 2, {0, 50, 8, 4}},
  };
  for (const Case& c : cases) {
    // A marker that the engine's read would overwrite with the image width; finding it unchanged
    // shows that the engine was not reached.
    engine_->seen_width = -1;
    const int code = asian_read(handle_, result_, pixels_.data(), c.width, c.height, c.bytes_per_row, c.format,
                                300, 300, c.box.empty() ? nullptr : c.box.data(), nullptr, nullptr, 0, 100);
    EXPECT_EQ(code, -10004) << c.width << "x" << c.height << " " << c.bytes_per_row;
    EXPECT_EQ(engine_->seen_width, -1);
    EXPECT_NE(std::string(asian_get_last_error(handle_)), "");
  }
  EXPECT_EQ(asian_read(handle_, result_, nullptr, 10, 10, 10, 2, 300, 300, nullptr, nullptr, nullptr, 0, 1),
            -10004);
}

TEST_F(Exports, UnknownFormatsReachTheEngineAsTypeZero) {
  // Rows of 40 bytes for 10 pixels leave four bytes per pixel, and 10 such rows lie well inside
  // the pixel buffer.
  for (int format : {0, 4, 7}) {
    ASSERT_EQ(asian_read(handle_, result_, pixels_.data(), 10, 10, 40, format, 300, 300, nullptr, nullptr, nullptr,
                         0, 1),
              0);
    EXPECT_EQ(engine_->seen_type, 0);
  }
}

TEST_F(Exports, BlobValueBufferSizes) {
  engine_->text = u"abc";
  ASSERT_EQ(read(), 0);
  // One blob's value is one unit: it needs 2 units of buffer.
  char16_t buffer[2] = {u'#', u'#'};
  // The size counts char16_t units, the terminating zero included, whereas
  // asian_get_default_character_set counts bytes. A refused call leaves the buffer as it was.
  EXPECT_EQ(asian_get_blob_value(result_, blobs()[0], buffer, 1), -10021);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(asian_get_blob_value(result_, blobs()[0], buffer, 2), 0);
  EXPECT_EQ(buffer[1], 0);
}

TEST_F(Exports, UnknownIdentifiersAndHandlesNeverCrash) {
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(asian_get_next_blob(result_, 12345), -1);
  EXPECT_EQ(asian_get_first_blob(result_, -7), -1);
  EXPECT_EQ(asian_get_blob_point_size(result_, 99999), 0);
  // Filled with ones so that the zeros written for an unknown word can be told from an untouched
  // array.
  double box[4] = {1, 1, 1, 1};
  asian_get_bbox_word(result_, 4242, box);
  EXPECT_EQ(box[0], 0);
  char16_t value[4];
  EXPECT_EQ(asian_get_blob_value(result_, 777, value, 4), -10004);

  ResultHandle* manager = asian_create_ressources_manager();
  EXPECT_EQ(asian_get_first_page(manager), -1);  // a manager is not a result
  EXPECT_EQ(asian_read(handle_, manager, pixels_.data(), 10, 10, 10, 2, 300, 300, nullptr, nullptr, nullptr, 0, 1),
            -10004);
  asian_delete_ocr_result(manager);  // either delete releases either kind
  asian_delete_ressources_manager(manager);  // now a dead handle: ignored

  ResultHandle* deleted = asian_create_ocr_result();
  asian_delete_ocr_result(deleted);
  EXPECT_EQ(asian_get_first_page(deleted), -1);
}

TEST_F(Exports, OptionsAndCharacterSets) {
  EXPECT_EQ(asian_set_text_direction(handle_, 1), 0);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(asian_which_text_direction(result_, asian_get_first_text_zone(result_, 0)), 1);

  EXPECT_EQ(asian_set_despeckle_parameters(handle_, 1, 2), -10018);
  EXPECT_STREQ(asian_get_last_error(handle_), "set_despeckle is not implemented for your engine.");

  EXPECT_EQ(asian_set_character_set(handle_, u"xy"), 0);
  EXPECT_TRUE(engine_->characters.test(common::ExtendedUnicode{u'x', 1}));  // both orientations
  // The space was not in the text given, yet it belongs to the set the engine receives.
  EXPECT_TRUE(engine_->characters.test(common::ExtendedUnicode{u' ', 0}));

  EXPECT_EQ(asian_get_nb_languages(handle_), 2);
  EXPECT_EQ(asian_get_nth_language(handle_, 0), 37);
}

TEST_F(Exports, DefaultCharacterSetNeedsTwoBytesPerUnitPlusTwo) {
  const std::u16string text = engine_->get_default_character_set().to_text(true, true);
  // Two bytes for each UTF-16 unit and two for the terminating zero: a text of 5 units needs 12
  // bytes. One byte less must be refused without writing anything.
  const int needed = static_cast<int>(2 * text.size() + 2);
  std::vector<char16_t> buffer(text.size() + 1, u'#');
  EXPECT_EQ(asian_get_default_character_set(handle_, buffer.data(), needed - 1), -10021);
  EXPECT_EQ(std::string(asian_get_last_error(handle_)),
            "get_default_character_set: need buffer size of at least " + std::to_string(needed) + " bytes");
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(asian_get_default_character_set(handle_, buffer.data(), needed), 0);
  EXPECT_EQ(std::u16string(buffer.data()), text);
}

TEST_F(Exports, KovTableWithoutItsCloneFunctionIsRefused) {
  std::vector<void (*)()> table(88, nullptr);
  EXPECT_EQ(asian_set_kov_ressources(handle_, table.data(), nullptr, nullptr), -10000);
  EXPECT_STREQ(asian_get_last_error(handle_), "error, kovD_create_kov_clone was not set in KOV functions");
  // Entry 53 is the one tested for the clone function. Once it is non-null the table is accepted
  // and the refusal comes from the engine instead, with another code.
  table[53] = reinterpret_cast<void (*)()>(&cancel_at_first);
  EXPECT_EQ(asian_set_kov_ressources(handle_, table.data(), nullptr, nullptr), -10020);
  EXPECT_STREQ(asian_get_last_error(handle_), "error, this engine does not need latin resources");
}

TEST_F(Exports, CloneOfAnEngineWithoutCloneStoresTheTextInTheNewHandle) {
  // A failed clone still hands out a handle, since that is where its error text is kept; the
  // caller must close it. The source's own text stays empty.
  EngineHandle* copy = nullptr;
  EXPECT_EQ(asian_clone_engine(handle_, &copy), -10003);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(asian_get_last_error(copy), "the function clone() is not implmented for class OCREngine");
  EXPECT_STREQ(asian_get_last_error(handle_), "");
  asian_close(copy);

  // A live handle without an engine can be cloned: there is nothing to copy, and the answer is 0.
  EngineHandle* empty = ocr::api::new_engine_handle();
  EXPECT_EQ(asian_clone_engine(empty, &copy), 0);
  asian_close(copy);
  asian_close(empty);
}

TEST(ExportsWithoutEngine, CreationFailuresStillGiveAHandle) {
  EngineHandle* handle = nullptr;
  const int code = asian_create_engine(&handle, "/nonexistent/engine.xml", nullptr, nullptr, true, nullptr);
  EXPECT_NE(code, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(std::string(asian_get_last_error(handle)), "");
  asian_close(handle);

  // A lead byte announcing a two-byte character, with no second byte after it.
  const char* bad_utf8 = "\xC3";
  EXPECT_EQ(asian_create_engine(&handle, bad_utf8, nullptr, nullptr, true, nullptr), -10003);
  EXPECT_STREQ(asian_get_last_error(handle), "The string you want to decode does not fit with utf8 norm");
  asian_close(handle);

  ResultHandle* result = asian_create_ocr_result();
  // A result handle in the place of a resources manager is refused. Each creation overwrites the
  // handle variable, so the previous handle has to be closed first.
  EXPECT_EQ(asian_create_engine(&handle, "engine.xml", nullptr, nullptr, true, result), -10003);
  asian_close(handle);
  asian_delete_ocr_result(result);
}

TEST(ExportsWithoutEngine, BadHandlesAreRefused) {
  asian_close(nullptr);
  asian_delete_ocr_result(nullptr);
  EngineHandle* closed = ocr::api::new_engine_handle();
  asian_close(closed);
  // The text comes back even for a closed handle, as the handle is checked before use. Other
  // exports report the same condition each with its own failure code, -10018 for despeckle and
  // -10004 for a read.
  EXPECT_STREQ(asian_get_last_error(closed), "invalid engine handle");
  EXPECT_EQ(asian_set_despeckle_parameters(closed, 1, 1), -10018);
  EXPECT_EQ(asian_read(closed, nullptr, nullptr, 1, 1, 1, 2, 1, 1, nullptr, nullptr, nullptr, 0, 1), -10004);
  EXPECT_EQ(asian_get_first_page(nullptr), -1);
}

// The outside engine library lies beside the code that loads it (bin/);
// a directory must be absolute, and a loaded library is kept whatever a
// later load names.
TEST(ExportsWithoutEngine, CorvaneLibraryLoadsOnlyFromAnAbsoluteDirectory) {
  EXPECT_EQ(close_corvane_libraries(), 0) << "nothing loaded";
  EXPECT_EQ(load_corvane_libraries("/nonexistent"), -10022);
  EXPECT_EQ(load_corvane_libraries("bin"), -10022);
  EXPECT_EQ(load_corvane_libraries(ASIAN_BINARY_DIR "/bin"), 0);
  // Answers 0 because the library is still loaded; the same directory gave -10022 when nothing
  // was.
  EXPECT_EQ(load_corvane_libraries("/nonexistent"), 0);
  EXPECT_EQ(close_corvane_libraries(), 0);
  EXPECT_EQ(close_corvane_libraries(), 0);
  EXPECT_EQ(load_corvane_libraries(nullptr), 0) << "beside this code";
  EXPECT_EQ(load_corvane_libraries(""), 0);
  EXPECT_EQ(close_corvane_libraries(), 0);
}

}  // namespace
