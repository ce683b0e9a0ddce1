// The first engine creation of a process under memory exhaustion: whichever
// allocation fails, the creation answers a code (no abort from the one-time
// registration), and a later creation in the same process succeeds.
//
// Each round runs in a forked child, so that every round is the first
// creation of its process; the parent first counts the allocations of a
// creation that fails nothing, then runs one child for each of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "asian_ocr.h"
#include "engine/ocr_engine.h"
#include "foundation/core/memory_hooks.h"
#include "foundation/resources/ressources_manager.h"
#include "serialization/loader_catalogue.h"
#include "serialization/record.h"
#include "tools/resource_writer/resource_writer.h"

namespace first_creation_test {

class SmallEngine : public ocr::OCREngine {
 public:
  static constexpr const char* kClassName = "SmallEngine";
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<ocr::OCRResult> read(const common::Image&, common::ProgressMonitor*, ocr::MetaData*) override {
    return nullptr;
  }
  int get_nb_languages() const override { return 1; }
  common::LanguageTag get_nth_language(int) const override { return common::KOREAN; }
  void set_text_direction(int) override {}
  std::string get_class_name() const override { return kClassName; }
  int32_t marker = 0;
};

}  // namespace first_creation_test

template <>
struct vesk_serialization::Record<first_creation_test::SmallEngine> {
  template <class Reader>
  static void read(Reader& reader, first_creation_test::SmallEngine& engine, uint32_t) {
    reader.read_int("marker", engine.marker);
  }
};

namespace first_creation_test {
namespace {

namespace fs = std::filesystem;

// Mallocs counted from the hook's installation; the fail_at-th answers null
// (0: none fails).
int64_t malloc_count = 0;
int64_t fail_at = 0;

void* failing_malloc(size_t size, asian_default_malloc_fn next) {
  ++malloc_count;
  if (malloc_count == fail_at) return nullptr;
  return next(size);
}

std::string engine_file() {
  resource_writer::XmlWriter w;
  w.begin_root("ocr_engine");
  w.write_class_names(SmallEngine::kClassName, ocr::OCREngine::kClassName);
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  w.write_int("marker", 3);
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
  return w.bytes();
}

// One creation under the hook, which is removed again before returning.
int create_under_hook(const std::string& path, int64_t fail) {
  const asian_malloc_hook_fn saved = common::get_malloc_hook();
  malloc_count = 0;
  fail_at = fail;
  asian_redefine_malloc(failing_malloc);
  EngineHandle* engine = nullptr;
  const int code = asian_create_engine(&engine, path.c_str(), nullptr, nullptr, true, nullptr);
  asian_redefine_malloc(saved);
  asian_close(engine);
  return code;
}

// Runs body in a child process and answers its exit status (-1 when it did
// not exit normally: a crash or an abort).
template <class Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FirstCreation, EveryFailedAllocationGivesACodeAndALaterCreationSucceeds) {
  // The test's engine class, added before any creation; the library's own
  // table is what the first creation adds.
  vesk_serialization::add_resource_class<ocr::OCREngine, SmallEngine>();
  const fs::path dir = fs::temp_directory_path() / ("asian_first_creation_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "engine.xml").string();
  std::ofstream(path, std::ios::binary) << engine_file();

  // The allocations of a first creation, counted in a child and sent back
  // through a pipe.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int counted = in_child([&] {
    const int code = create_under_hook(path, 0);
    const int64_t count = malloc_count;
    if (::write(pipe_ends[1], &count, sizeof count) != sizeof count) return 2;
    return code == 0 ? 0 : 1;
  });
  ASSERT_EQ(counted, 0) << "a creation with no failure did not succeed";
  int64_t creation_mallocs = 0;
  ASSERT_EQ(::read(pipe_ends[0], &creation_mallocs, sizeof creation_mallocs),
            static_cast<ssize_t>(sizeof creation_mallocs));
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ASSERT_GT(creation_mallocs, 10);

  for (int64_t n = 1; n <= creation_mallocs; ++n) {
    const int status = in_child([&] {
      if (create_under_hook(path, n) >= 0) return 3;  // the failure was not reported
      if (malloc_count < n) return 4;                 // the failing allocation never came
      return create_under_hook(path, 0) == 0 ? 0 : 5;
    });
    EXPECT_EQ(status, 0) << "allocation " << n << " of " << creation_mallocs
                         << (status == -1 ? ": the process died" : "");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace first_creation_test
