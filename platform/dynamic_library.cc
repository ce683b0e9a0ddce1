// dlopen-based library loading.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace platform {

namespace {
thread_local std::string last_error;
}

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
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&module_directory), &info) == 0 || info.dli_fname == nullptr) {
    return ".";
  }
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
