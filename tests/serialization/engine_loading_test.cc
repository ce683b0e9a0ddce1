// Finding the engine file in the search directories and the wording of the
// failures that name it.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/core/exceptions.h"
#include "serialization/engine_loading.h"
#include "serialization/loader_catalogue.h"
#include "tests/serialization/reader_inputs.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {
namespace {

namespace fs = std::filesystem;

// The smallest engine: an int read from its body.
class TinyEngine : public ocr::OCREngine {
 public:
  // The tests only load engines and look at the marker, so these overrides give empty answers.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override { return nullptr; }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<ocr::OCRResult> read(const common::Image&, common::ProgressMonitor*, ocr::MetaData*) override {
    return nullptr;
  }
  int get_nb_languages() const override { return 0; }
  common::LanguageTag get_nth_language(int) const override { return common::NOLANGUAGE; }
  void set_text_direction(int) override {}
  // The same text as the first name tiny_engine_file writes; change the two together.
  static constexpr const char* kClassName = "TinyEngine";
  std::string get_class_name() const override { return kClassName; }
  int32_t marker = 0;
};

}  // namespace
}  // namespace testing_classes

// A specialization has to stand in a namespace enclosing the template, hence the break in
// testing_classes. It must also come before the first use that would instantiate the primary
// template, so it precedes the fixture that registers the class.
template <>
struct vesk_serialization::Record<testing_classes::TinyEngine> {
  // Being a template over the reader, one definition serves both the binary and the XML form. The
  // version is ignored.
  template <class Reader>
  static void read(Reader& reader, testing_classes::TinyEngine& engine, uint32_t) {
    reader.read_int("marker", engine.marker);
  }
};

namespace testing_classes {
namespace {

// Builds a whole engine file around one marker. Both forms go through the same generic lambda, so
// they hold the same values in the same order: class names, pointer reference, then the object
// body.
std::string tiny_engine_file(int32_t marker, bool xml) {
  auto write = [marker](auto& w) {
    w.begin_root("ocr_engine");
    w.write_class_names("TinyEngine", "OCREngine");
    w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
    w.begin_object("pointer_value", 0);
    w.write_int("marker", marker);
    w.end_object("pointer_value");
    w.end_root("ocr_engine");
  };
  if (xml) {
    resource_writer::XmlWriter w;
    write(w);
    return w.bytes();
  }
  resource_writer::BinaryWriter w;
  write(w);
  return w.bytes();
}

class EngineLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before each test; registering the same classes again changes nothing.
    vesk_serialization::add_resource_class<ocr::OCREngine, TinyEngine>();
    // A directory named after the running test keeps the files of one test out of another's
    // search.
    dir_ = fs::path(ASIAN_BINARY_DIR) / "serialization_engine_test" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run could satisfy a search that is meant to fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
  }
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before a test loads it.
  void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  // Gives -1 both for a null engine and for one of another class, a value that no test writes as a
  // marker.
  int32_t marker_of(const std::shared_ptr<ocr::OCREngine>& engine) {
    auto* tiny = dynamic_cast<TinyEngine*>(engine.get());
    return tiny == nullptr ? -1 : tiny->marker;
  }
  fs::path dir_;
};

TEST_F(EngineLoading, TwinInALaterDirectory) {
  // Only the second directory has a file, and under the other extension, so the search must try
  // both names in both directories.
  write(dir_ / "two" / "engine.bin", tiny_engine_file(7, false));
  std::shared_ptr<ocr::OCREngine> engine;
  common::load_ocr_engine(engine, "engine.xml", {dir_ / "one", dir_ / "two"});
  EXPECT_EQ(marker_of(engine), 7);
  // The own name wins in the first directory that holds either.
  write(dir_ / "one" / "engine", tiny_engine_file(8, true));
  // Three files now compete: engine (8) and engine.xml (9) in one, engine.bin (7) in two. Asking
  // for engine.bin gives 9, because the twin in an earlier directory beats the exact name in a
  // later one.
  write(dir_ / "one" / "engine.xml", tiny_engine_file(9, true));
  common::load_ocr_engine(engine, "engine.bin", {dir_ / "one", dir_ / "two"});
  EXPECT_EQ(marker_of(engine), 9);
  // A name without extension is found as it is, then rejected by its form.
  try {
    common::load_ocr_engine(engine, "engine", {dir_ / "one"});
    // Reached only if nothing was thrown, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -10007);
  }
  // The failed load has left the earlier engine in place; 8 here would mean the file without
  // extension had been read.
  EXPECT_EQ(marker_of(engine), 9);
}

TEST_F(EngineLoading, AbsoluteNameIsTriedAsGivenThenUnderItsTwin) {
  write(dir_ / "abs.bin", tiny_engine_file(3, false));
  std::shared_ptr<ocr::OCREngine> engine;
  // The directory list is empty, so the file can be found only through the absolute path itself.
  common::load_ocr_engine(engine, dir_ / "abs.xml", {});
  EXPECT_EQ(marker_of(engine), 3);
}

TEST_F(EngineLoading, CapitalExtensionIsFoundThenRefused) {
  write(dir_ / "one" / "ENGINE.XML", tiny_engine_file(1, true));
  std::shared_ptr<ocr::OCREngine> engine;
  try {
    common::load_ocr_engine(engine, "ENGINE.XML", {dir_ / "one"});
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    // The same code as for the name without extension: the extension is matched by case.
    EXPECT_EQ(e.code(), -10007);
  }
}

TEST_F(EngineLoading, NotFoundNamesTheFileAsGiven) {
  std::shared_ptr<ocr::OCREngine> engine;
  const std::string text = thrown_text([&] { common::load_ocr_engine(engine, "missing.xml", {dir_ / "one"}); });
  EXPECT_EQ(text.rfind(" while loading file : missing.xml error while searching for file in search path \n", 0), 0u)
      << text;
}

TEST_F(EngineLoading, DirectoryBearingTheNameFailsInTheBuffer) {
  // A directory satisfies the search by name, so the failure comes only when the buffer opens it.
  // The text then holds the name as given and the absolute path.
  fs::create_directories(dir_ / "one" / "engine.xml");
  std::shared_ptr<ocr::OCREngine> engine;
  const std::string text = thrown_text([&] { common::load_ocr_engine(engine, "engine.xml", {dir_ / "one"}); });
  EXPECT_EQ(text, " while loading file : engine.xml FileReadBuffer : file not found - " +
                      fs::absolute(dir_ / "one" / "engine.xml").string());
}

TEST_F(EngineLoading, ReadingFailuresPassAsBasicExceptions) {
  // Twenty bytes end within the class names at the latest: with their two-byte counts the names
  // take 2 + 10 + 2 + 9 = 23.
  write(dir_ / "one" / "bad.bin", tiny_engine_file(1, false).substr(0, 20));
  std::shared_ptr<ocr::OCREngine> engine;
  try {
    common::load_ocr_engine(engine, "bad.bin", {dir_ / "one"});
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15002);
    EXPECT_NE(e.message().find("unexpected end of data"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace testing_classes
