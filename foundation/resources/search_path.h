// Finding resource files in the search directories, and creating directories.
//
// find_file_in_search_path turns a file name found in a resource file into
// the path of an existing file. An absolute name is tried as it is and then
// under its twin name (the same name with the twin extension, the engine
// loader's ".xml" <-> ".bin"); any other name is tried only inside the search
// directories, each made absolute against the current directory, in order:
// directory 1 with the name, directory 1 with the twin name, directory 2 ...
// The current directory is never tried unless it is one of the directories.
// Nothing is cached; every call searches afresh and takes no lock.
//
// create_directories_checked creates a directory and its missing parents;
// the last test-and-create step of each level runs under one process-wide
// mutex so that two threads creating the same directory both succeed.
//
// Both throw std::string texts on failure; a file-system status error other
// than "not found" reaches the caller as std::filesystem::filesystem_error.
#ifndef FOUNDATION_RESOURCES_SEARCH_PATH_H_
#define FOUNDATION_RESOURCES_SEARCH_PATH_H_

#include <filesystem>
#include <string>
#include <vector>

namespace common {

// A path from UTF-16 text (units converted one by one to UTF-8, the form the
// file system takes here). Never throws on unpaired surrogates.
std::filesystem::path utf16_to_path(const std::u16string& text);

inline std::filesystem::path to_search_path(const std::filesystem::path& p) { return p; }
inline std::filesystem::path to_search_path(const std::string& utf8) { return utf8; }
inline std::filesystem::path to_search_path(const std::u16string& text) { return utf16_to_path(text); }

// The name with its extension (from the last point of the file name on)
// replaced by twin_extension; a point is added unless the twin begins with
// one, and an empty twin only removes the extension.
std::filesystem::path replace_extension_with_twin(const std::filesystem::path& name,
                                                  const std::string& twin_extension);

// twin_extension: null for no twin. Returns the name itself for an absolute
// name, otherwise an absolute path below one of the directories. Throws a
// std::string naming the file, every directory as given and, with a twin,
// the twin name.
std::filesystem::path find_file_in_search_path(const std::filesystem::path& name,
                                               const std::vector<std::filesystem::path>& directories,
                                               const char* twin_extension = nullptr);

// The same over a range of directories held as paths, UTF-8 or UTF-16 texts.
template <typename Iterator>
std::filesystem::path find_file_in_search_path(const std::filesystem::path& name, Iterator first,
                                               Iterator last, const char* twin_extension = nullptr) {
  std::vector<std::filesystem::path> directories;
  for (; first != last; ++first) directories.push_back(to_search_path(*first));
  return find_file_in_search_path(name, directories, twin_extension);
}

// Creates the directory and every missing parent; an empty path or an
// existing one does nothing. Relative paths are taken below the current
// directory. Messages of a failure deep down read from the path given
// inwards: "while creating: \"<path>\"\n" ... "error while creating directory ".
void create_directories_checked(const std::filesystem::path& path);

}  // namespace common

#endif  // FOUNDATION_RESOURCES_SEARCH_PATH_H_
