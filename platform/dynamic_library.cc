// dlopen-based library loading.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace platform {

namespace {

thread_local std::string last_error;

// Where the module holding this code was loaded from. The loader names a
// shared object by the path it opened, which a relative entry of the
// library path makes relative to the directory of that moment, and names
// the main program as it was started, perhaps by a bare name found through
// PATH; the kernel knows the program's full path.
std::string locate_module_directory() {
  Dl_info info{};
  std::string path;
  if (dladdr(reinterpret_cast<void*>(&locate_module_directory), &info) != 0 && info.dli_fname != nullptr) {
    path = info.dli_fname;
  }
  if (path.find('/') == std::string::npos) path = executable_path();
  if (path.empty()) return ".";
  std::error_code error;
  std::filesystem::path located = std::filesystem::absolute(path, error);
  if (error) located = path;
  const std::filesystem::path directory = located.lexically_normal().parent_path();
  return directory.empty() ? "." : directory.string();
}

}  // namespace

std::string shared_object_name(const std::string& windows_name) {
  const std::string ext = ".dll";
  if (windows_name.size() > ext.size()) {
    std::string tail = windows_name.substr(windows_name.size() - ext.size());
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ext) return "lib" + windows_name.substr(0, windows_name.size() - ext.size()) + ".so";
  }
  return windows_name;
}

std::string module_directory() {
  static const std::string directory = locate_module_directory();
  return directory;
}

namespace {
// Worked out while the module is loaded, before a host can change its
// directory.
[[maybe_unused]] const bool located_at_load = !module_directory().empty();
}  // namespace

LibraryHandle open_library(const std::string& windows_name, const std::string& directory) {
  std::string dir = directory.empty() ? module_directory() : directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = dir + shared_object_name(windows_name);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    last_error = why != nullptr ? why : "cannot open " + path;
  }
  return handle;
}

void* find_symbol(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

bool close_library(LibraryHandle library) {
  if (library == nullptr) return false;
  return dlclose(library) == 0;
}

std::string last_library_error() { return last_error; }

}  // namespace platform
