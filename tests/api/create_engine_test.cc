// Engine creation from engine files: the search, the shared resources
// manager, and files that describe no engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "asian_ocr.h"
#include "api/engine_loading.h"
#include "api/handles.h"
#include <unistd.h>
#include "engine/ocr_engine.h"
#include "foundation/resources/ressources_manager.h"
#include "serialization/loader_catalogue.h"
#include "tools/resource_writer/resource_writer.h"

namespace creation_test {

namespace fs = std::filesystem;

// An engine that remembers the manager it loaded through.
class RecordingEngine : public ocr::OCREngine {
 public:
  // Counts each manager made, which lets a test tell a shared manager from a second one.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    ++managers_made();
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager& manager) override {
    // Keeps only the address and owns nothing, so it may be used only while the manager is alive.
    loaded_with = &manager;
  }
  std::shared_ptr<ocr::OCRResult> read(const common::Image&, common::ProgressMonitor*, ocr::MetaData*) override {
    return nullptr;
  }
  int get_nb_languages() const override { return 1; }
  common::LanguageTag get_nth_language(int) const override { return common::KOREAN; }
  void set_text_direction(int) override {}
  static constexpr const char* kClassName = "RecordingEngine";
  std::string get_class_name() const override { return kClassName; }

  // The count belongs to the process and is never reset; tests compare it with a value taken
  // beforehand.
  static int& managers_made() {
    static int count = 0;
    return count;
  }
  // Starts at 0 while the files store 7, so a 7 proves that the record was read.
  int32_t marker = 0;
  common::RessourcesManager* loaded_with = nullptr;
};

}  // namespace creation_test

// Must be declared before the fixture registers RecordingEngine, because a specialization has to
// come before the first use that would instantiate the general template.
template <>
struct vesk_serialization::Record<creation_test::RecordingEngine> {
  template <class Reader>
  static void read(Reader& reader, creation_test::RecordingEngine& engine, uint32_t) {
    reader.read_int("marker", engine.marker);
  }
};

namespace creation_test {

// An engine file: the class pair, then (when named) one pointer record.
template <class Writer>
std::string engine_file(const std::string& implementation) {
  Writer w;
  w.begin_root("ocr_engine");
  // An empty implementation gives an empty base as well, and no pointer record follows: the file
  // is well formed but describes no object.
  w.write_class_names(implementation, implementation.empty() ? "" : "OCREngine");
  if (!implementation.empty()) {
    w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
    w.begin_object("pointer_value", 0);
    w.write_int("marker", 7);
    w.end_object("pointer_value");
  }
  w.end_root("ocr_engine");
  return w.bytes();
}

class CreateEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ocr::api::register_resource_classes();
    // Files can name RecordingEngine only after this registration under the OCREngine base, the
    // same pair that engine_file writes.
    vesk_serialization::add_resource_class<ocr::OCREngine, RecordingEngine>();
    // The process id keeps test programs running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("asian_create_engine_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    write("engine.xml", engine_file<resource_writer::XmlWriter>("RecordingEngine"));
    // Exists only with the .bin extension, so asking for binary_only.xml succeeds only if the
    // search also tries the twin name.
    write("binary_only.bin", engine_file<resource_writer::BinaryWriter>("RecordingEngine"));
    write("empty.xml", engine_file<resource_writer::XmlWriter>(""));
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // an engine is created from it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(CreateEngine, FoundInTheSearchDirectoriesUnderItsNameOrItsTwin) {
  const std::string dir = dir_.string();
  // The first directory does not exist, so the search has to go on to the second. The end pointer
  // passed below is one past the last entry.
  const char* dirs[] = {"/nonexistent", dir.c_str()};
  for (const char* name : {"engine.xml", "binary_only.xml"}) {
    EngineHandle* engine = nullptr;
    EXPECT_EQ(asian_create_engine(&engine, name, dirs, dirs + 2, true, nullptr), 0)
        << name << ": " << asian_get_last_error(engine);
    EXPECT_EQ(asian_get_nb_languages(engine), 1);
    EXPECT_EQ(asian_get_nth_language(engine, 0), 55);
    asian_close(engine);
  }
  // With no directory, a relative name is not looked for anywhere.
  EngineHandle* engine = nullptr;
  // Equal begin and end pointers make an empty list, although the array itself holds the right
  // directory.
  EXPECT_NE(asian_create_engine(&engine, "engine.xml", dirs, dirs, true, nullptr), 0);
  EXPECT_NE(std::string(asian_get_last_error(engine)).find("engine.xml"), std::string::npos);
  // A failed creation still hands out a handle, which carries the error text and has to be closed
  // like any other.
  asian_close(engine);
}

TEST_F(CreateEngine, EnginesCreatedWithOneManagerHandleShareIt) {
  const std::string dir = dir_.string();
  const char* dirs[] = {dir.c_str()};
  ResultHandle* manager = asian_create_ressources_manager();
  const int made_before = RecordingEngine::managers_made();
  EngineHandle* first = nullptr;
  EngineHandle* second = nullptr;
  ASSERT_EQ(asian_create_engine(&first, "engine.xml", dirs, dirs + 1, true, manager), 0);
  ASSERT_EQ(asian_create_engine(&second, "engine.xml", dirs, dirs + 1, true, manager), 0);
  // The first creation makes the manager and the second must find it through the handle: one more
  // than before, not two.
  EXPECT_EQ(RecordingEngine::managers_made(), made_before + 1);
  // The static casts hold because engine.xml names RecordingEngine, and the assertions above
  // stopped the test if either creation failed.
  auto* a = static_cast<RecordingEngine*>(first->engine_.get());
  auto* b = static_cast<RecordingEngine*>(second->engine_.get());
  EXPECT_EQ(a->marker, 7);
  EXPECT_EQ(a->loaded_with, b->loaded_with);
  asian_close(first);
  asian_close(second);
  asian_delete_ressources_manager(manager);  // the manager outlived its engines
}

TEST_F(CreateEngine, AFileThatNamesNoEngineClassIsRefused) {
  const std::string path = (dir_ / "empty.xml").string();
  EngineHandle* engine = nullptr;
  EXPECT_EQ(asian_create_engine(&engine, path.c_str(), nullptr, nullptr, true, nullptr), -10003);
  EXPECT_STREQ(asian_get_last_error(engine), "the engine file names no engine class, so no engine was created");
  asian_close(engine);
}

TEST_F(CreateEngine, UnsupportedExtensionKeepsItsResourceCode) {
  // The file really exists, so the error cannot come from a failed search; its extension is what
  // sets it apart.
  write("engine.txt", "x");
  const std::string path = (dir_ / "engine.txt").string();
  EngineHandle* engine = nullptr;
  EXPECT_EQ(asian_create_engine(&engine, path.c_str(), nullptr, nullptr, true, nullptr), -10007);
  asian_close(engine);
}

}  // namespace creation_test
