// The platform layer's library loading and process facts.
#include "platform/dynamic_library.h"
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

TEST(DynamicLibrary, WindowsNamesMapToSharedObjects) {
  EXPECT_EQ(platform::shared_object_name("prepro.dll"), "libprepro.so");
  EXPECT_EQ(platform::shared_object_name("KVOLNUMX.DLL"), "libKVOLNUMX.so");
  EXPECT_EQ(platform::shared_object_name("libm.so.6"), "libm.so.6");
  EXPECT_EQ(platform::shared_object_name(".dll"), ".dll");
}

TEST(DynamicLibrary, ModuleDirectoryIsTheExecutablesHere) {
  const std::filesystem::path exe = platform::executable_path();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(std::filesystem::path(platform::module_directory()), exe.parent_path());
}

TEST(DynamicLibrary, MissingLibraryFailsWithAReason) {
  EXPECT_EQ(platform::open_library("no_such_library.dll"), nullptr);
  EXPECT_FALSE(platform::last_library_error().empty());
  EXPECT_EQ(platform::find_symbol(nullptr, "x"), nullptr);
  EXPECT_FALSE(platform::close_library(nullptr));
}

TEST(DynamicLibrary, NeverLooksInTheCurrentDirectoryByDefault) {
  // A library named only by its file name is looked for beside this module;
  // the system's own copies in the loader path are not picked up.
  EXPECT_EQ(platform::open_library("libc.so.6"), nullptr);
  void* libc = platform::open_library("libc.so.6", "/lib/x86_64-linux-gnu");
  if (libc != nullptr) {
    EXPECT_NE(platform::find_symbol(libc, "strlen"), nullptr);
    EXPECT_TRUE(platform::close_library(libc));
  }
}

// The suite started by a relative path, from the build directory, as a
// host started from there would be; the child then leaves that directory
// and must still find the preprocessing library beside itself.
TEST(DynamicLibrary, PeersAreFoundAfterTheHostLeavesTheDirectoryItStartedIn) {
  if (std::getenv("ASIAN_STARTED_RELATIVE") != nullptr) {
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_TRUE(std::filesystem::path(platform::module_directory()).is_absolute());
    platform::LibraryHandle prepro = platform::open_library("prepro.dll");
    EXPECT_NE(prepro, nullptr) << platform::last_library_error();
    if (prepro != nullptr) platform::close_library(prepro);
    return;
  }
  const std::filesystem::path exe = platform::executable_path();
  ASSERT_FALSE(exe.empty());
  const std::filesystem::path start = exe.parent_path().parent_path();
  const std::string relative = std::filesystem::relative(exe, start).string();
  ASSERT_EQ(relative.find(".."), std::string::npos);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(start.c_str()) != 0) _exit(126);
    setenv("ASIAN_STARTED_RELATIVE", "1", 1);
    execl(relative.c_str(), relative.c_str(),
          "--gtest_filter=DynamicLibrary.PeersAreFoundAfterTheHostLeavesTheDirectoryItStartedIn", "--gtest_brief=1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
