// The platform layer's library loading and process facts.
#include "platform/dynamic_library.h"
#include "platform/process.h"

#include <gtest/gtest.h>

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
