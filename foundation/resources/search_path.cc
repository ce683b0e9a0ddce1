// Resource search and checked directory creation.
#include "foundation/resources/search_path.h"

#include <mutex>
#include <stdexcept>

#include "foundation/text/utf8.h"

namespace common {
namespace fs = std::filesystem;

namespace {

// A relative or empty path is taken below the current directory.
fs::path make_absolute(const fs::path& p) {
  if (p.is_absolute()) return p;
  return fs::current_path() / p;
}

// One process-wide object, never destroyed before the process ends.
std::mutex& directory_creation_mutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// Creates one directory whose parent exists; throws the narrow texts.
void create_one_directory(const fs::path& absolute) {
  try {
    std::lock_guard<std::mutex> lock(directory_creation_mutex());
    if (!fs::exists(absolute)) fs::create_directory(absolute);
  } catch (const std::runtime_error& e) {
    throw std::string("error while creating directory ") + absolute.string() + "\n" + e.what();
  } catch (const std::string& text) {
    throw std::string("error while creating directory ") + absolute.string() + "\n" + text;
  }
}

}  // namespace

fs::path utf16_to_path(const std::u16string& text) { return fs::path(encode_utf8(text)); }

fs::path replace_extension_with_twin(const fs::path& name, const std::string& twin_extension) {
  std::string text = name.string();
  const std::string file_name = name.filename().string();
  if (!file_name.empty() && file_name != "." && file_name != "..") {
    const std::string::size_type dot = file_name.rfind('.');
    if (dot != std::string::npos) text.erase(text.size() - (file_name.size() - dot));
  }
  if (!twin_extension.empty()) {
    if (twin_extension[0] != '.') text.push_back('.');
    text += twin_extension;
  }
  return fs::path(text);
}

fs::path find_file_in_search_path(const fs::path& name, const std::vector<fs::path>& directories,
                                  const char* twin_extension) {
  const bool has_twin = twin_extension != nullptr;
  fs::path twin_name;
  if (has_twin) twin_name = replace_extension_with_twin(name, twin_extension);

  if (name.is_absolute()) {
    if (fs::exists(name)) return name;
    if (has_twin && fs::exists(twin_name)) return twin_name;
  } else {
    for (const fs::path& directory : directories) {
      const fs::path base = make_absolute(directory);
      fs::path candidate = base / name;
      if (fs::exists(candidate)) return candidate;
      if (has_twin) {
        candidate = base / twin_name;
        if (fs::exists(candidate)) return candidate;
      }
    }
  }

  std::string message = "error while searching for file in search path \n";
  message += "File = " + name.string();
  message += " search path = ";
  for (const fs::path& directory : directories) message += directory.string() + " ";
  if (has_twin) message += "\nnote that the filename " + twin_name.string() + " was also searched.";
  throw message;
}

void create_directories_checked(const fs::path& path) {
  if (path.empty()) return;
  const fs::path absolute = make_absolute(path);
  if (fs::exists(absolute)) return;

  // The missing levels, from the given path outwards; walked without
  // recursion so that a very deep path cannot exhaust the stack.
  std::vector<fs::path> missing{absolute};
  std::string failure;
  bool failed = false;
  for (;;) {
    const fs::path& current = missing.back();
    const fs::path parent = current.parent_path();
    if (parent == current || parent.empty()) {
      const fs::path& shown = missing.size() == 1 ? path : current;
      failure = "could not create: " + quoted(shown) + " root does not exist";
      failed = true;
      break;
    }
    if (fs::exists(parent)) break;
    missing.push_back(parent);
  }

  // Create from the outermost missing level inwards. A failure at level i is
  // reported as every level below it would have reported its parent's.
  std::size_t level = missing.size();
  if (!failed) {
    while (level > 0) {
      try {
        create_one_directory(missing[level - 1]);
      } catch (const std::string& text) {
        failure = text;
        failed = true;
        break;
      }
      --level;
    }
  } else {
    level = missing.size();
  }
  if (!failed) return;

  // Levels 0 .. level-2 asked for the failed one; wrap from the inside out.
  for (std::size_t i = level - 1; i > 0; --i) {
    const fs::path& shown = (i - 1 == 0) ? path : missing[i - 1];
    failure = "while creating: " + quoted(shown) + "\n" + failure;
  }
  throw failure;
}

}  // namespace common
