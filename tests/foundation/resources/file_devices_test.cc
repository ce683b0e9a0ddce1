// File devices: open modes, directory creation, replacement of old files,
// failure texts with absolute paths, and the lazily opened log stream.
#include "foundation/resources/file_devices.h"

#include <gtest/gtest.h>

#include <boost/iostreams/copy.hpp>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/resources/search_path.h"
#include "tests/foundation/resources/temp_dir.h"

namespace {
namespace fs = std::filesystem;
namespace io = boost::iostreams;
using resources_test::CurrentDirectory;
using resources_test::read_all;
using resources_test::TempDir;
using std::ios_base;

const ios_base::openmode in = ios_base::in, out = ios_base::out, app = ios_base::app,
                         trunc = ios_base::trunc, ate = ios_base::ate, binary = ios_base::binary;

// Refused modes are thrown as plain C strings, while failures that involve a path are thrown as
// std::string. The tests catch the exact type, so changing either one breaks them.
const char* const kReadRefusal = "ofstream can not be used to read files, please use ifstream instead.";
const char* const kModeRefusal = "selected openmode not managed";

// Unlike a standard fstream, in | out here means w+, which empties the file, and not r+, which
// would keep it. Adding trunc therefore changes nothing.
TEST(SinkOpenModes, MapToTheirCOpenTexts) {
  const struct {
    ios_base::openmode mode;
    const char* text;
  } cases[] = {
      {out, "w"},          {out | trunc, "w"},        {in | out, "w+"},
      {in | out | trunc, "w+"}, {out | app, "a"},     {in | out | app, "a+"},
      {out | binary, "wb"}, {in | out | binary, "w+b"}, {out | app | binary, "ab"},
      {in | out | app | binary, "a+b"},
  };
  for (const auto& c : cases) {
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(io::internal::sink_open_text(c.mode), c.text) << c.mode;
  }
}

TEST(SinkOpenModes, RefusedModesTouchNothingOnDisk) {
  const struct {
    ios_base::openmode mode;
    const char* text;
  } cases[] = {
      {in, kReadRefusal},           {in | binary, kReadRefusal},
      {ios_base::openmode(), kModeRefusal}, {out | ate, kModeRefusal},
      {in | out | ate, kModeRefusal}, {app, kModeRefusal},
      {out | app | trunc, kModeRefusal}, {in | trunc, kModeRefusal},
      {trunc, kModeRefusal},
  };
  TempDir dir;
  const fs::path existing = dir.write("old.txt", "old");
  for (const auto& c : cases) {
    // The two targets cover both side effects of opening: removing an old file and creating a
    // missing directory. The mode has to be checked before either happens.
    for (const fs::path& target : {existing, dir / "new_dir/file.txt"}) {
      try {
        io::easy_file_sink<char> sink(target, c.mode);
        ADD_FAILURE() << "mode " << c.mode << " accepted";
      } catch (const char* text) {
        EXPECT_STREQ(text, c.text) << c.mode;
      }
    }
  }
  // Checked once after all 18 attempts, since a single one that touched the disk would leave its
  // mark.
  EXPECT_EQ(read_all(existing), "old");
  EXPECT_FALSE(fs::exists(dir / "new_dir"));
}

TEST(FileSink, WritesAfterReplacingOrAppendingByMode) {
  const struct {
    ios_base::openmode mode;
    const char* expected;
  } cases[] = {
      {out, "new"},       {out | trunc, "new"},      {in | out, "new"},
      {out | binary, "new"}, {out | app, "old\nnew"}, {in | out | app, "old\nnew"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The old content is written anew for each case, because the previous case has changed the
    // file.
    const fs::path target = dir.write("log.txt", "old\n");
    {
      // The block ends the stream's life, so buffered text reaches the file before it is read.
      common::FileOutputStream stream(target, c.mode);
      stream << "new";
    }
    EXPECT_EQ(read_all(target), c.expected) << c.mode;
  }
}

TEST(FileSink, ReplacingMakesANewFileRatherThanWritingThroughTheOldOne) {
  TempDir dir;
  const fs::path target = dir.write("log.txt", "old contents");
  const fs::path other_name = dir / "hard_link.txt";
  // A hard link is a second name for the same file. If the sink truncated the old file in place,
  // both names would show "fresh".
  fs::create_hard_link(target, other_name);
  {
    common::FileOutputStream stream(target);  // path alone: in|out
    stream << "fresh";
  }
  EXPECT_EQ(read_all(target), "fresh");
  EXPECT_EQ(read_all(other_name), "old contents");  // the old file was removed, not truncated
}

TEST(FileSink, RelativePathCreatesTheMissingDirectoriesBelowTheCurrentOne) {
  TempDir dir;
  // Declared after dir and so destroyed before it. The relative path below resolves inside the
  // temporary directory.
  CurrentDirectory cwd(dir.path());
  {
    common::FileOutputStream stream(fs::path("outer/inner/log.txt"), out);
    stream << "line\n" << 42 << std::endl;
  }
  EXPECT_EQ(read_all(dir / "outer/inner/log.txt"), "line\n42\n");
}

TEST(FileSink, FailureTextsNameTheAbsolutePath) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  dir.write("blocker");
  fs::create_directory(dir / "a_directory");
  // Both an empty and a filled directory are needed: fs::remove deletes an empty one without
  // complaint, so a sink that removed whatever stood at its path would lose a_directory but fail
  // on full_directory.
  fs::create_directories(dir / "full_directory/child");
  // The paths are relative while the expected texts are absolute, so the sink has to complete the
  // path before reporting it.
  const struct {
    const char* path;
    std::string expected_start;
  } cases[] = {
      // A file stands where the parent directory should be created.
      {"blocker/sub/log.txt", "error while creating directory " + (dir / "blocker/sub").string() + "\n"},
      // A directory at the path is never removed: the opening fails on it.
      {"a_directory", "creation of easy_file_sink failed for file: " + (dir / "a_directory").string()},
      {"full_directory", "creation of easy_file_sink failed for file: " + (dir / "full_directory").string()},
  };
  for (const auto& c : cases) {
    try {
      io::easy_file_sink<char> sink(c.path, out);
      ADD_FAILURE() << c.path << " opened";
    } catch (const std::string& text) {
      // Only the start is compared; what may follow it is left open.
      EXPECT_EQ(text.substr(0, c.expected_start.size()), c.expected_start) << text;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "a_directory"));
  EXPECT_TRUE(fs::is_directory(dir / "full_directory/child"));
}

TEST(FileSink, UnwritableDirectoryFailsWithTheAbsolutePath) {
  // Permissions do not stop the superuser; /proc refuses new entries to all.
  TempDir dir;
  fs::path unwritable = dir / "read_only";
  fs::create_directory(unwritable);
  // Without the write permission, an ordinary user can list and enter the directory but not create
  // entries in it.
  fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0) unwritable = "/proc";
  // The two cases fail at different steps, the first when the file is opened and the second when
  // its parent directory is created, and each step has its own text.
  const struct {
    fs::path path;
    std::string expected_start;
  } cases[] = {
      {unwritable / "log.txt", "creation of easy_file_sink failed for file: " + (unwritable / "log.txt").string()},
      {unwritable / "sub/log.txt", "error while creating directory " + (unwritable / "sub").string() + "\n"},
  };
  for (const auto& c : cases) {
    try {
      common::FileOutputStream stream(c.path, out);
      ADD_FAILURE() << c.path << " opened";
    } catch (const std::string& text) {
      EXPECT_EQ(text.substr(0, c.expected_start.size()), c.expected_start) << text;
    }
  }
  // Names the directory directly because the variable may point to /proc by now.
  fs::permissions(dir / "read_only", fs::perms::owner_all);
}

TEST(FileSink, AFileThatCannotBeRemovedIsReportedAndPrinted) {
  // Entries of /proc cannot be removed, not even by the superuser.
  const fs::path target = "/proc/self/status";
  ASSERT_TRUE(fs::exists(target));
  const std::string start = "error could not remove file : /proc/self/status error mesage : ";
  // Capturing lasts until GetCapturedStdout below. ADD_FAILURE is used in between because FAIL
  // would return from the test and leave the capture running.
  testing::internal::CaptureStdout();
  try {
    io::easy_file_sink<char> sink(target, out);
    ADD_FAILURE() << "opened";
  } catch (const std::string& text) {
    EXPECT_EQ(text.substr(0, start.size()), start) << text;
    // Something must follow the fixed start, namely the reason for the failure.
    EXPECT_GT(text.size(), start.size());
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  // The same message is both thrown and printed to standard output, there with a line end.
  EXPECT_EQ(printed.substr(0, start.size()), start) << printed;
  EXPECT_EQ(printed.back(), '\n');
}

TEST(FileSink, CopiesShareTheFileUntilTheLastGoes) {
  TempDir dir;
  const fs::path target = dir / "shared.txt";
  std::vector<io::easy_file_sink<char>> copies;
  {
    io::easy_file_sink<char> first(target, out);
    // The copy outlives the sink it was made from, so the end of this block must not close the
    // file.
    copies.push_back(first);
  }
  copies[0].write("abc", 3);
  io::easy_file_sink<char> second = copies[0];
  // Drops the holder in the vector; second alone now keeps the file open.
  copies.clear();
  second.write("def", 3);
  // Three bytes were written through one copy and three through the other, so position 6 shows
  // that copies share one file position and not just one path.
  EXPECT_EQ(second.seek(0, ios_base::cur), std::streampos(6));
  // Allocated on the heap so that its destruction can be placed exactly, after second has let go
  // of the file.
  io::easy_file_sink<char>* moved = new io::easy_file_sink<char>(second);
  second = io::easy_file_sink<char>(dir / "other.txt", out);  // releases one holder
  delete moved;                                               // releases the last: closes
  EXPECT_EQ(read_all(target), "abcdef");
}

TEST(FileSource, ReadsInTextAndBinaryModesToTheEnd) {
  TempDir dir;
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The last byte, 0xFF, equals -1 as a signed char and must not be taken for the end of the file.
  const std::string bytes("a\0b\r\nc\xff", 7);
  const fs::path source_path = dir.write("data.bin", bytes);
  // Flags other than out are accepted and have no effect: trunc does not empty the file, or the
  // comparison in that round would fail.
  for (ios_base::openmode mode : {in, in | binary, in | app, in | trunc | ate}) {
    common::FileInputStream stream(source_path, mode);
    std::ostringstream copy;
    boost::iostreams::copy(stream, copy);  // ends: the device reports the end as -1
    EXPECT_EQ(copy.str(), bytes) << mode;
  }
}

TEST(FileSource, RefusesOutputModesAndNamesTheMissingFile) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  const fs::path existing = dir.write("kept.txt", "kept");
  // Any mode that contains out is refused, even together with in.
  for (ios_base::openmode mode : {out, in | out, out | app, in | out | binary}) {
    try {
      io::easy_file_source<char> source(existing, mode);
      ADD_FAILURE() << mode;
    } catch (const char* text) {
      EXPECT_STREQ(text, "ifstream can not be used to write files, please use ofstream instead.");
    }
  }
  // The refusal comes before the file is touched; a sink given out would have replaced it.
  EXPECT_EQ(read_all(existing), "kept");
  try {
    // The path is relative, but the message has to contain the absolute one.
    io::easy_file_source<char> source(fs::path("missing/none.pgm"), in);
    FAIL();
  } catch (const std::string& text) {
    EXPECT_NE(text.find((dir / "missing/none.pgm").string()), std::string::npos) << text;
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));  // reading creates nothing
}

TEST(FileSource, ADirectoryIsNotAFileToRead) {
  TempDir dir;
  CurrentDirectory cwd(dir.path());
  fs::create_directories(dir / "images/page.pgm");
  // On Linux, fopen in a read mode succeeds on a directory and only later reads fail. The source
  // must therefore notice the directory itself and throw at construction.
  for (ios_base::openmode mode : {in, in | binary}) {
    try {
      io::easy_file_source<char> source(fs::path("images/page.pgm"), mode);
      ADD_FAILURE() << "a directory opened for reading";
    } catch (const std::string& text) {
      EXPECT_NE(text.find((dir / "images/page.pgm").string()), std::string::npos) << text;
    }
  }
}

TEST(LazyFileStream, OpensOnTheFirstRequestOnly) {
  TempDir dir;
  const fs::path log_path = dir.write("logs/typographical_model.log", "previous run");
  {
    common::LazyFileStream log(log_path);
    // Constructing the stream does not open the file, so the previous run's log survives if
    // nothing is ever logged.
    EXPECT_FALSE(log.is_open());
  }
  EXPECT_EQ(read_all(log_path), "previous run");  // never requested: untouched

  {
    common::LazyFileStream log(log_path);
    // This first call opens the file and replaces the old log. The second must return the same
    // stream, because opening again would wipe "one".
    std::ostream& first = log.get_stream();
    first << "one\n";
    std::ostream& second = log.get_stream();
    EXPECT_EQ(&first, &second);
    second << "two\n";
  }
  EXPECT_EQ(read_all(log_path), "one\ntwo\n");
}

TEST(LazyFileStream, AFailedOpeningKeepsNothingAndIsRetried) {
  TempDir dir;
  const fs::path blocker = dir.write("blocker");
  // Does not throw although the parent is a regular file, since the path is not tried until a
  // stream is requested.
  common::LazyFileStream log(blocker / "debug.log");
  EXPECT_THROW(log.get_stream(), std::string);
  EXPECT_FALSE(log.is_open());
  // With the obstacle gone, the next request can create a directory of the same name and open the
  // log in it.
  fs::remove(blocker);
  log.get_stream() << "now";
  EXPECT_TRUE(log.is_open());
  // The log is still open while the file is read, so its buffer has to be flushed first.
  log.get_stream().flush();
  EXPECT_EQ(read_all(blocker / "debug.log"), "now");
}

TEST(CreateDirectoriesChecked, ConcurrentWritersOfOneDirectoryAllSucceed) {
  TempDir dir;
  // None of the five levels exists at the start, so the threads can race on each of them. A thread
  // that finds a level just made by another must carry on.
  const fs::path target = dir / "a/b/c/d/e";
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized; each thread writes only its own element, so
  // no lock is needed.
  std::vector<std::string> errors(8);
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop goes on changing it; the other variables are shared
    // by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, i] {
      try {
        common::FileOutputStream stream(target / ("log" + std::to_string(i) + ".txt"), out);
        stream << i;
      } catch (const std::string& text) {
        // An exception that left the thread function would end the whole program, so each one is
        // stored as text and checked after the join.
        errors[i] = text;
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  }
  // All threads must finish before their errors and files are read.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    EXPECT_EQ(read_all(target / ("log" + std::to_string(i) + ".txt")), std::to_string(i));
  }
}

}  // namespace
