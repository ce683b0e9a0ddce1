// The exports as a hostile host uses them: engines created on several
// threads with one resources manager, deletes of the other kind, geometry
// and resolutions no image has, handles without an engine, null memory
// hooks, failure texts that are not UTF-8, reused handle addresses.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "api/engine_loading.h"
#include "api/error_text.h"
#include "api/handles.h"
#include "asian_ocr.h"
#include "engine/ocr_engine.h"
#include "engine/result/basic_ocr_result.h"
#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/ressources_manager.h"
#include "serialization/loader_catalogue.h"
#include "tests/support/allocation_counter.h"
#include "tools/resource_writer/resource_writer.h"

namespace hostile_test {

namespace fs = std::filesystem;

// An engine whose manager creation is slow, so that creations racing for
// one manager handle would both make one; its read fails with a text given
// by the test.
class SharingEngine : public ocr::OCREngine {
 public:
  // Counts before sleeping, so that a second thread entering during the 20 ms is counted as well.
  // The counter is atomic because creations may run on several threads.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    ++managers_made();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager& manager) override {
    // Borrowed and kept only to compare addresses; the engine takes no share in the manager's
    // lifetime through it.
    loaded_with = &manager;
  }
  // Notes the resolutions before throwing, so a test can see what the image carried although each
  // read of this engine fails. The thrown string becomes the handle's error text.
  std::shared_ptr<ocr::OCRResult> read(const common::Image& image, common::ProgressMonitor*, ocr::MetaData*) override {
    read_resolutions = {image.get_x_resolution(), image.get_y_resolution()};
    throw failure_text;
  }
  int get_nb_languages() const override { return 1; }
  common::LanguageTag get_nth_language(int) const override { return common::KOREAN; }
  void set_text_direction(int) override {}
  // Serves both to register the class and as the name written in the engine file; the two must
  // agree for the loader to find the class.
  static constexpr const char* kClassName = "SharingEngine";
  std::string get_class_name() const override { return kClassName; }

  // One count for all engines of the process. It is not reset between tests, so a test has to
  // compare it with the value it had before.
  static std::atomic<int>& managers_made() {
    static std::atomic<int> count{0};
    return count;
  }
  int32_t marker = 0;
  common::RessourcesManager* loaded_with = nullptr;
  std::string failure_text = "read failed";
  std::pair<int32_t, int32_t> read_resolutions{-1, -1};  // of the last image read
};

}  // namespace hostile_test

namespace vesk_serialization {
// Declares the primary template, which the specialization below needs in order to be valid.
template <class T>
struct Record;
}

template <>
struct vesk_serialization::Record<hostile_test::SharingEngine> {
  template <class Reader>
  static void read(Reader& reader, hostile_test::SharingEngine& engine, uint32_t) {
    // The field name must match the one engine_file() writes.
    reader.read_int("marker", engine.marker);
  }
};

namespace hostile_test {

// Builds the smallest engine file: the concrete class and its base, then the pointed-to object
// with its one field. Begin and end calls must nest. Passing another class name gives a
// well-formed file whose class is not registered.
std::string engine_file(const std::string& class_name = SharingEngine::kClassName) {
  resource_writer::XmlWriter w;
  w.begin_root("ocr_engine");
  w.write_class_names(class_name, "OCREngine");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  w.write_int("marker", 3);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
  return w.bytes();
}

class HostileHost : public ::testing::Test {
 protected:
  // Runs before each test, so both registrations are repeated within one process. The process id
  // in the directory name keeps test programs running side by side out of each other's files.
  void SetUp() override {
    ocr::api::register_resource_classes();
    vesk_serialization::add_resource_class<ocr::OCREngine, SharingEngine>(SharingEngine::kClassName, "OCREngine");
    dir_ = fs::temp_directory_path() / ("asian_hostile_host_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    write("engine.xml", engine_file());
    dir_text_ = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The directories are passed as a begin and an end pointer, here a range of one. The file is
  // given by its bare name and is found in that directory.
  int create(EngineHandle** out, const char* file = "engine.xml", ResultHandle* manager = nullptr) {
    const char* dirs[] = {dir_text_.c_str()};
    return asian_create_engine(out, file, dirs, dirs + 1, true, manager);
  }
  fs::path dir_;
  std::string dir_text_;
};

TEST_F(HostileHost, EnginesCreatedOnEightThreadsWithOneManagerHandleShareOneManager) {
  constexpr int kThreads = 8;
  ResultHandle* manager = asian_create_ressources_manager();
  const int made_before = SharingEngine::managers_made();
  std::vector<EngineHandle*> engines(kThreads, nullptr);
  std::vector<int> codes(kThreads, -1);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value, as the loop goes on changing t while the thread runs. Each
    // thread writes only its own slot of engines and codes, so these need no lock.
    threads.emplace_back([&, t] {
      // A starting gate: each thread counts itself and then yields until all eight have arrived,
      // so that the creations overlap instead of running one after another.
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      codes[t] = create(&engines[t], "engine.xml", manager);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // One more than before means that the threads arriving during the slow creation waited for that
  // manager rather than making their own.
  EXPECT_EQ(SharingEngine::managers_made(), made_before + 1);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(codes[t], 0) << asian_get_last_error(engines[t]);
    const auto* engine = static_cast<const SharingEngine*>(engines[t]->engine_.get());
    // Checks the other half: each engine loaded into the very manager that the handle keeps, not
    // into a private one that was then dropped.
    EXPECT_EQ(engine->loaded_with, manager->manager_.get()) << "thread " << t;
  }
  for (EngineHandle* engine : engines) asian_close(engine);
  asian_delete_ressources_manager(manager);
}

TEST_F(HostileHost, EitherDeleteReleasesEitherKindOfHandle) {
  // A manager handle that holds a manager, so that its release frees more
  // than the handle itself.
  ResultHandle* filled = asian_create_ressources_manager();
  // Creating an engine with the handle is what puts a manager into it. The engine is closed at
  // once, so it no longer shares in keeping that manager alive.
  EngineHandle* engine = nullptr;
  ASSERT_EQ(create(&engine, "engine.xml", filled), 0);
  asian_close(engine);
  // Warm the registry so that its own tables do not grow while counting.
  std::vector<ResultHandle*> warm;
  // Far more handles than the two that are alive at a time in the counted rounds.
  for (int i = 0; i < 200; ++i) warm.push_back(asian_create_ocr_result());
  for (ResultHandle* handle : warm) asian_delete_ocr_result(handle);

  testing_support::AllocationCounter counter;
  // Each round crosses the deletes, the manager's on a result and the result's on a manager, then
  // repeats one on a dead handle. A handle left behind would make allocations exceed frees.
  for (int round = 0; round < 50; ++round) {
    ResultHandle* result = asian_create_ocr_result();
    ResultHandle* manager = asian_create_ressources_manager();
    asian_delete_ressources_manager(result);
    asian_delete_ocr_result(manager);
    asian_delete_ocr_result(result);  // already released: ignored
  }
  // Without this, a counter that saw nothing would pass the next check as 0 equal to 0.
  EXPECT_GT(counter.allocations(), 0);
  EXPECT_EQ(counter.frees(), counter.allocations());

  // A weak pointer observes the manager without keeping it alive, so its expiry shows that the
  // delete released the last owner.
  const std::weak_ptr<common::RessourcesManager> held = filled->manager_;
  ASSERT_FALSE(held.expired());
  asian_delete_ocr_result(filled);  // the result delete of a manager handle
  EXPECT_TRUE(held.expired());
}

TEST_F(HostileHost, CloneOfAClosedSourceFailsEvenWhenItsAddressIsReused) {
  for (int round = 0; round < 20; ++round) {
    EngineHandle* source = nullptr;
    ASSERT_EQ(create(&source), 0);
    asian_close(source);
    EngineHandle* copy = nullptr;
    // The copy's handle may be allocated at the address the source has just given up. If the
    // source were looked up after that, it would pass for a live handle without an engine, whose
    // clone answers 0. The source must therefore be judged before the new handle exists.
    EXPECT_EQ(asian_clone_engine(source, &copy), -10003);
    EXPECT_STREQ(asian_get_last_error(copy), "invalid engine handle");
    asian_close(copy);
  }
}

TEST_F(HostileHost, FirstTextZoneOfAPageTheResultDoesNotHoldIsMinusOne) {
  // Built by hand and placed in the handle, without any read. It has one zone and no lines, enough
  // for the known page to answer a zone while the others answer -1.
  auto result = std::make_shared<ocr::BasicOCRResult>();
  ocr::BasicZone zone;
  result->set_first_zone(result->zones().add(zone));
  ResultHandle* handle = asian_create_ocr_result();
  handle->result_ = result;
  const int page = asian_get_first_page(handle);
  ASSERT_GE(page, 0);
  EXPECT_GE(asian_get_first_text_zone(handle, page), 0);
  for (int unknown : {page + 1, 77, -1, -5}) EXPECT_EQ(asian_get_first_text_zone(handle, unknown), -1) << unknown;
  asian_delete_ocr_result(handle);
}

// One hostile call: what it returns and what the handle's text then says.
struct Answer {
  int code;
  std::string text;
};

// As a malloc hook it makes each allocation fail. Its address also fills the clone entry of a KOV
// table, where it only has to be non-null.
void* refuse_everything(size_t, asian_default_malloc_fn) { return nullptr; }

TEST_F(HostileHost, HostileCallsGetTheirCodeAndAText) {
  EngineHandle* engine = nullptr;
  ASSERT_EQ(create(&engine), 0);
  // Owned by the handle and valid until engine is closed at the end of the test; the cases use it
  // to change the text of the failure.
  auto* sharing = static_cast<SharingEngine*>(engine->engine_.get());
  EngineHandle* empty = nullptr;  // a live handle whose creation failed
  ASSERT_NE(create(&empty, "missing.xml"), 0);
  std::vector<uint8_t> pixels(100 * 100, 255);
  std::vector<void (*)()> kov(88, nullptr);
  std::vector<void (*)()> kov_with_clone(88, nullptr);
  kov_with_clone[53] = reinterpret_cast<void (*)()>(&refuse_everything);
  ResultHandle* result = asian_create_ocr_result();
  const std::string no_engine = "the engine handle holds no engine";

  // An empty vector stands for no box. The defaults are valid, so a case changes just the argument
  // it is about.
  auto read_box = [&](std::vector<double> box, int x_dpi = 300, int y_dpi = 300) {
    const int code = asian_read(engine, result, pixels.data(), 100, 100, 100, 2, x_dpi, y_dpi,
                                box.empty() ? nullptr : box.data(), nullptr, nullptr, 0, 100);
    return Answer{code, asian_get_last_error(engine)};
  };
  // The export has already run when its code arrives here as an argument, so the text read is the
  // one it left.
  auto on_empty = [&](int code) { return Answer{code, asian_get_last_error(empty)}; };
  struct Case {
    const char* label;
    std::function<Answer()> call;
    int code;
    std::string text;  // a part of the text
  };
  // Between 0.5 and 1.2 lies no full pixel: pixel 0 starts too early and pixel 1 ends at 2. The
  // same holds for 10.1 to 10.9. Setting the direction without an engine answers 0, so there only
  // the text tells that nothing was set.
  const Case cases[] = {
      {"sub-pixel box", [&] { return read_box({0.5, 1.2, 0, 50}); }, -10004, "holds no whole pixel"},
      {"sub-pixel height", [&] { return read_box({0, 50, 10.1, 10.9}); }, -10004, "holds no whole pixel"},
      {"zero x resolution", [&] { return read_box({}, 0, 300); }, -10004, "must be positive"},
      {"negative y resolution", [&] { return read_box({}, 300, -1); }, -10004, "must be positive"},
      {"despeckle without engine", [&] { return on_empty(asian_set_despeckle_parameters(empty, 1, 2)); }, -10018,
       no_engine},
      {"character set without engine", [&] { return on_empty(asian_set_character_set(empty, u"ab")); }, -10003,
       no_engine},
      {"default set without engine",
       [&] {
         char16_t buffer[8];
         return on_empty(asian_get_default_character_set(empty, buffer, 16));
       },
       -10003, no_engine},
      {"direction without engine", [&] { return on_empty(asian_set_text_direction(empty, 1)); }, 0, no_engine},
      {"kov table without clone, no engine",
       [&] { return on_empty(asian_set_kov_ressources(empty, kov.data(), nullptr, nullptr)); }, -10000,
       "error, kovD_create_kov_clone was not set in KOV functions"},
      {"kov table without engine",
       [&] { return on_empty(asian_set_kov_ressources(empty, kov_with_clone.data(), nullptr, nullptr)); },
       -10020, no_engine},
      {"null malloc hook",
       [&] {
         const asian_malloc_hook_fn saved = common::get_malloc_hook();
         // A refusing hook goes in first, so that null has something to undo. The expected text is
         // the engine's own, which shows that the read got its memory and reached the engine. The
         // saved hook is put back before the case returns.
         asian_redefine_malloc(refuse_everything);
         asian_redefine_malloc(nullptr);  // the default again, not a jump to 0
         const Answer answer = read_box({10, 60, 10, 60});
         asian_redefine_malloc(saved);
         return answer;
       },
       -10004, "read failed"},
      {"text that is not UTF-8",
       [&] {
         // The text stays set for later reads, so this case must come after the one that expects
         // "read failed". The bytes ff and fe start no character and e4 b8 lacks its third byte;
         // these are escaped, while the complete e4 b8 80 stays.
         sharing->failure_text = std::string("bad \xff\xfe bytes \xe4\xb8 and \xe4\xb8\x80");
         return read_box({});
       },
       -10004, "bad \\xFF\\xFE bytes \\xE4\\xB8 and \xe4\xb8\x80"},
      {"engine file naming a class in bytes that are not UTF-8",
       [&] {
         // The byte c3 calls for a continuation and "(" is none, so c3 alone is escaped and the
         // parenthesis survives.
         write("garbage.xml", engine_file("Sharing\xff\xc3(Engine"));
         EngineHandle* handle = nullptr;
         const int code = create(&handle, "garbage.xml");
         Answer answer{code, asian_get_last_error(handle)};
         asian_close(handle);
         return answer;
       },
       -15002, "Sharing\\xFF\\xC3(Engine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Answer answer = c.call();
    EXPECT_EQ(answer.code, c.code);
    EXPECT_NE(answer.text.find(c.text), std::string::npos) << answer.text;
    // Valid text passes through printable_utf8 unchanged, and the escapes are plain ASCII, so
    // equality means that the text is valid UTF-8.
    EXPECT_EQ(ocr::api::printable_utf8(answer.text), answer.text) << "not valid UTF-8";
  }
  asian_delete_ocr_result(result);
  asian_close(empty);
  asian_close(engine);
}

// A bilevel TIFF file of 16 x 4 white pixels, with the resolution tags only
// when dpi is positive.
void write_tiff(const fs::path& path, float dpi) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
  // With dpi 0 the tags are left out altogether, which differs from a file that states a
  // resolution of 0.
  if (dpi > 0) {
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi);
  }
  // Sixteen pixels at one bit each fill two bytes, and with MINISWHITE a zero bit is white.
  uint8_t row[2] = {0, 0};
  for (uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(tiff, row, y, 0);
  TIFFClose(tiff);
}

// A file that names no resolution is read as a PNG file without one is, at
// the resolution of an image none was given to, not refused as 0 dpi.
TEST_F(HostileHost, AnImageFileThatNamesNoResolutionIsReadAtTheDefault) {
  EngineHandle* engine = nullptr;
  ASSERT_EQ(create(&engine), 0);
  auto* sharing = static_cast<SharingEngine*>(engine->engine_.get());
  ResultHandle* result = asian_create_ocr_result();
  write_tiff(dir_ / "none.tif", 0);
  write_tiff(dir_ / "200.tif", 200);
  // This image has 150 dpi, yet the PNG file is expected to read back at the default.
  common::save_image(common::BasicImage(4, 16, common::kGreyImage, 150, 150), (dir_ / "none.png").u16string());
  // The expected default is taken from an image constructed without a resolution, not written as a
  // number, so the test follows the library's own value.
  const common::BasicImage none_given;
  const struct {
    const char* file;
    std::pair<int32_t, int32_t> read_at;
  } cases[] = {
      {"none.tif", {none_given.get_x_resolution(), none_given.get_y_resolution()}},
      {"200.tif", {200, 200}},
      {"none.png", {none_given.get_x_resolution(), none_given.get_y_resolution()}},
  };
  for (const auto& c : cases) {
    // Reset for each file, so that a read that does not reach the engine cannot pass on the values
    // of the case before.
    sharing->read_resolutions = {-1, -1};
    // The engine's read fails by design once it has seen the image.
    EXPECT_EQ(asian_read_from_file(engine, result, (dir_ / c.file).c_str(), nullptr, nullptr, 0, 100), -10004);
    EXPECT_STREQ(asian_get_last_error(engine), "read failed") << c.file;
    EXPECT_EQ(sharing->read_resolutions, c.read_at) << c.file;
  }
  EXPECT_EQ(asian_read_from_file(engine, result, (dir_ / "missing.tif").c_str(), nullptr, nullptr, 0, 100), -10004);
  EXPECT_NE(std::string(asian_get_last_error(engine)).find("missing.tif"), std::string::npos)
      << asian_get_last_error(engine);
  asian_delete_ocr_result(result);
  asian_close(engine);
}

TEST(PrintableUtf8, MalformedBytesAreWrittenAsEscapes) {
  // Each malformed byte becomes a backslash, x and two uppercase hex digits, four characters in
  // all. Well-formed neighbours are kept, as the "(" after e4 b8 shows. The string with a zero
  // byte needs its length of 3 spelled out, or it would end after a.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xe4\xb8\x80\xf0\x9f\x98\x80", "\xe4\xb8\x80\xf0\x9f\x98\x80"},  // three and four bytes
      {"\x80", "\\x80"},                                                  // stray continuation
      {"a\xc3", "a\\xC3"},                                                // cut short at the end
      {"\xc0\xaf", "\\xC0\\xAF"},                                         // overlong
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},                                // overlong, three bytes
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                                // surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                        // above U+10FFFF
      {"\xe4\xb8(", "\\xE4\\xB8("},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ocr::api::printable_utf8(c.in), c.out) << c.in;
}

}  // namespace hostile_test
