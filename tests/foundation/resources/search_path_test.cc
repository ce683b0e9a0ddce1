// Resource search: order of the candidates, twin names, failure texts; and
// the checked creation of directories.
#include "foundation/resources/search_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/resources/ressources_manager.h"
#include "tests/foundation/resources/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using resources_test::CurrentDirectory;
using resources_test::TempDir;

// Texts starting with "@" stand for paths below the scratch directory.
struct SearchCase {
  const char* what;
  // A relative name is joined to the directories; an "@" name becomes absolute and is not.
  const char* name;
  // The order is the search order, and an empty text means the current directory.
  std::vector<std::string> directories;
  const char* twin;      // null: none
  const char* expected;  // null: the search fails
};

// Builds the same small tree afresh for each case. Names overlap on purpose: top.dat exists at the
// top and in d1, a.xml in d1 and a.bin in d2, so a search in the wrong order finds a different
// file instead of passing by luck.
class ResourceSearch : public ::testing::TestWithParam<SearchCase> {
 protected:
  void SetUp() override {
    dir_.write("top.dat");
    dir_.write("abs.bin");
    dir_.write("d1/a.xml");
    dir_.write("d1/top.dat");
    dir_.write("d1/sub/deep.txt");
    dir_.write("d2/a.bin");
    dir_.write("d2/b.dat");
    dir_.write("d2/c.bin");
    dir_.write("plain_file");
  }
  // Joins the texts rather than using the path operator /, because the rest after "@" starts with
  // a slash and joining an absolute path would drop the scratch directory. Other texts, the empty
  // one included, pass through unchanged.
  fs::path expand(const std::string& text) const {
    if (!text.empty() && text[0] == '@') return fs::path(dir_.path().string() + text.substr(1));
    return fs::path(text);
  }
  TempDir dir_;
};

TEST_P(ResourceSearch, FindsTheFirstCandidateInOrder) {
  const SearchCase& c = GetParam();
  // Directories such as "d2" and "" depend on the current directory. The guard is local to the
  // test body and so goes back before the fixture's directory is removed.
  CurrentDirectory cwd(dir_.path());
  std::vector<fs::path> directories;
  for (const std::string& d : c.directories) directories.push_back(expand(d));
  if (c.expected == nullptr) {
    // Failures arrive as a std::string, which a handler for std::exception would not catch.
    EXPECT_THROW(common::find_file_in_search_path(expand(c.name), directories, c.twin), std::string)
        << c.what;
    return;
  }
  const fs::path found = common::find_file_in_search_path(expand(c.name), directories, c.twin);
  // Paths compare element by element without looking at the disk, so a result with an extra "." in
  // it would fail even if it named the same file.
  EXPECT_EQ(found, expand(c.expected)) << c.what;
  EXPECT_TRUE(found.is_absolute()) << c.what;
}

// In each directory the name itself is tried first, then its twin, before moving to the next
// directory. For "a.bin" with ".xml" in d1, d2, the file d1/a.xml therefore wins over d2/a.bin;
// with the directories swapped, d2/a.bin wins. An absolute name is tried as it stands and under
// its twin, and the directories are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceSearch,
    ::testing::Values(
        SearchCase{"absolute name, returned unchanged", "@/top.dat", {"@/d1"}, nullptr, "@/top.dat"},
        SearchCase{"absolute name wins over a search directory", "@/top.dat", {"@/d1"}, ".xml",
                   "@/top.dat"},
        SearchCase{"absolute name found under its twin", "@/abs.xml", {}, ".bin", "@/abs.bin"},
        SearchCase{"absolute missing name, no twin", "@/abs.xml", {"@/d1", "@/d2"}, nullptr, nullptr},
        SearchCase{"absolute name never joined to directories", "@/b.dat", {"@/d2"}, nullptr,
                   nullptr},
        SearchCase{"relative name in the second directory", "b.dat", {"@/d1", "@/d2"}, nullptr,
                   "@/d2/b.dat"},
        SearchCase{"twin in the first directory before name in the second", "a.bin",
                   {"@/d1", "@/d2"}, ".xml", "@/d1/a.xml"},
        SearchCase{"own name before the twin in one directory", "a.bin", {"@/d2", "@/d1"}, ".xml",
                   "@/d2/a.bin"},
        SearchCase{"no twin: other extension not tried", "a.bin", {"@/d1"}, nullptr, nullptr},
        SearchCase{"a name without extension gets the twin appended", "c", {"@/d2"}, ".bin",
                   "@/d2/c.bin"},
        SearchCase{"relative directory made absolute", "b.dat", {"d2"}, nullptr, "@/d2/b.dat"},
        SearchCase{"empty directory is the current one", "top.dat", {""}, nullptr, "@/top.dat"},
        SearchCase{"current directory not tried unless listed", "top.dat", {"@/d2"}, nullptr,
                   nullptr},
        SearchCase{"empty list of directories", "top.dat", {}, ".xml", nullptr},
        SearchCase{"a directory that is a file is passed over", "b.dat", {"@/plain_file", "@/d2"},
                   nullptr, "@/d2/b.dat"},
        SearchCase{"a relative name with folders", "sub/deep.txt", {"@/d2", "@/d1"}, nullptr,
                   "@/d1/sub/deep.txt"},
        SearchCase{"a directory counts as found", "sub", {"@/d1"}, nullptr, "@/d1/sub"},
        SearchCase{"missing everywhere", "zzz.bin", {"@/d1", "@/d2"}, ".xml", nullptr}));

// Each directory is followed by a blank, so the text ends in a blank when directories are listed
// and no twin is given. They appear as the caller wrote them, "rel" staying relative. The twin's
// note starts on a new line, even when there were no directories to search.
TEST(ResourceSearchMessage, NamesTheFileEveryDirectoryAsGivenAndTheTwin) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  struct Case {
    std::vector<fs::path> directories;
    const char* twin;
    std::string expected;
  } cases[] = {
      {{}, nullptr, "error while searching for file in search path \nFile = zz.bin search path = "},
      {{}, ".xml",
       "error while searching for file in search path \nFile = zz.bin search path = "
       "\nnote that the filename zz.xml was also searched."},
      {{"rel", "/no/such"}, nullptr,
       "error while searching for file in search path \nFile = zz.bin search path = rel /no/such "},
  };
  for (const Case& c : cases) {
    try {
      common::find_file_in_search_path("zz.bin", c.directories, c.twin);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.expected;
    } catch (const std::string& text) {
      EXPECT_EQ(text, c.expected);
    }
  }
}

// The directories play no part in looking up an absolute name, yet the text lists them. No twin is
// passed here, so its note is absent.
TEST(ResourceSearchMessage, AbsoluteMissingNameStillListsTheDirectories) {
  try {
    common::find_file_in_search_path("/no/such/file.xml", std::vector<fs::path>{"x", "y"});
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text,
              "error while searching for file in search path \nFile = /no/such/file.xml search "
              "path = x y ");
  }
}

// Exercises the iterator form with two element types. The byte escapes are the UTF-8 form of
// U+8CC7 U+6599, the same folder that the UTF-16 text names, so both searches must reach one file.
// The missing first entry of the wide list has to be passed over.
TEST(ResourceSearch, TakesDirectoryRangesOfUtf8AndUtf16Texts) {
  TempDir dir;
  dir.write("\xE8\xB3\x87\xE6\x96\x99/b.dat");  // a folder named in Chinese
  const std::vector<std::u16string> wide = {u"/no/such", dir.path().u16string() + u"/\u8CC7\u6599"};
  EXPECT_EQ(common::find_file_in_search_path("b.dat", wide.begin(), wide.end()),
            dir / "\xE8\xB3\x87\xE6\x96\x99/b.dat");
  const std::vector<std::string> narrow = {(dir / "\xE8\xB3\x87\xE6\x96\x99").string()};
  EXPECT_EQ(common::find_file_in_search_path("b.dat", narrow.begin(), narrow.end()),
            dir / "\xE8\xB3\x87\xE6\x96\x99/b.dat");
}

// Only the last extension of the file name changes: "a.b.c" becomes "a.b.xml", and the dot in
// "dir.d/a" is left alone. A twin without a dot gets one, and an empty twin removes the extension.
// The name ".bin" counts as all extension and becomes ".xml", whereas the standard
// replace_extension would give ".bin.xml".
TEST(TwinName, ReplacesTheExtensionOfTheFileName) {
  const struct {
    const char* name;
    const char* twin;
    const char* expected;
  } cases[] = {
      {"a.bin", ".xml", "a.xml"},       {"a", ".bin", "a.bin"},
      {"a.b.c", "xml", "a.b.xml"},      {"dir.d/a", ".xml", "dir.d/a.xml"},
      {"dir/a.bin", "", "dir/a"},       {"/abs/e.xml", ".bin", "/abs/e.bin"},
      {".bin", ".xml", ".xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::replace_extension_with_twin(c.name, c.twin).string(), c.expected) << c.name;
  }
}

// A lone 0xD800 is not valid UTF-16, and a strict conversion would reject or replace it. Here it
// must come out as the three bytes ED A0 80, so that different names stay different.
TEST(ResourceSearch, Utf16PathsKeepUnpairedSurrogates) {
  const std::u16string text = {u'a', 0xD800, u'b'};
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(common::utf16_to_path(text).string(), "a\xED\xA0\x80" "b");
}

TEST(RessourcesManager, BaseAnswersItsName) {
  common::RessourcesManager manager;
  // Reading through a const reference requires get_class_name to be callable on a const object.
  const common::RessourcesManager& base = manager;
  EXPECT_EQ(base.get_class_name(), "RessourcesManager");
}

// --- create_directories_checked ----------------------------------------------

TEST(CreateDirectoriesChecked, CreatesEveryMissingLevelAndAcceptsExistingOnes) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  // With the first level already there, the call below has to accept it and create just the two
  // beneath.
  fs::create_directory(dir / "one");
  common::create_directories_checked("one/two/three");
  EXPECT_TRUE(fs::is_directory(dir / "one/two/three"));
  common::create_directories_checked(dir / "one/two");  // exists: nothing to do
  common::create_directories_checked("");                // empty: nothing to do
  common::create_directories_checked("one/two/three/");  // trailing separator
  EXPECT_TRUE(fs::is_directory(dir / "one/two/three"));
}

// The level that cannot be created reports the error, and each level outside it puts a "while
// creating" line in front. For blocker/x/y/z the directory x fails, so the lines name z, then y,
// then the error for x.
TEST(CreateDirectoriesChecked, FailureDownTheChainReadsFromTheOuterPathInwards) {
  TempDir dir;
  dir.write("blocker");  // a file where a directory is needed
  const fs::path target = dir / "blocker/x/y/z";
  try {
    common::create_directories_checked(target);
    FAIL();
  } catch (const std::string& text) {
    const std::string expected_start = "while creating: \"" + target.string() + "\"\n" +
                                       "while creating: \"" + (dir / "blocker/x/y").string() + "\"\n" +
                                       "error while creating directory " +
                                       (dir / "blocker/x").string() + "\n";
    // Just the start is compared, since the rest is the system's wording and differs between
    // platforms.
    EXPECT_EQ(text.substr(0, expected_start.size()), expected_start) << text;
  }
}

// Here the directory that fails is the one asked for, so no outer level exists to add a "while
// creating" line.
TEST(CreateDirectoriesChecked, FailureAtTheGivenLevelIsNotWrapped) {
  TempDir dir;
  dir.write("blocker");
  try {
    common::create_directories_checked(dir / "blocker/x");
    FAIL();
  } catch (const std::string& text) {
    const std::string start = "error while creating directory " + (dir / "blocker/x").string() + "\n";
    EXPECT_EQ(text.substr(0, start.size()), start) << text;
    EXPECT_GT(text.size(), start.size());  // the system's own reason follows
  }
}

// The outer line quotes the relative path as passed in, while the error line names the failing
// directory by its absolute path.
TEST(CreateDirectoriesChecked, RelativeFailureShowsThePathAsGiven) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  dir.write("blocker");
  try {
    common::create_directories_checked("blocker/x/y");
    FAIL();
  } catch (const std::string& text) {
    // A backward search limited to position 0 can match just at the start, so a result of 0 means
    // the text begins with the expected lines.
    EXPECT_EQ(text.rfind("while creating: \"blocker/x/y\"\nerror while creating directory " +
                             (dir / "blocker/x").string() + "\n",
                         0),
              0u)
        << text;
  }
}

// Two hundred missing levels must all be made in one call, which also exercises the depth of any
// work done level by level. One-letter names keep the whole path short enough for usual system
// limits, and the text ends in a separator.
TEST(CreateDirectoriesChecked, HandlesAVeryDeepPath) {
  TempDir dir;
  std::string relative;
  for (int i = 0; i < 200; ++i) relative += "d/";
  common::create_directories_checked(dir / relative);
  EXPECT_TRUE(fs::is_directory(dir / relative));
}

}  // namespace
