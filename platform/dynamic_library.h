// Loading of the separately shipped libraries at run time.
//
// The library names its peers by their Windows file names ("prepro.dll"); a
// name "X.dll" stands for "libX.so" here. A library is looked for in the
// directory the caller names, or else beside the module that holds this code
// (libasian_ocr.so, or the executable it is linked into); never in the
// current directory or the loader's search path, so that no planted file is
// picked up.
#ifndef PLATFORM_DYNAMIC_LIBRARY_H_
#define PLATFORM_DYNAMIC_LIBRARY_H_

#include <string>

namespace platform {

using LibraryHandle = void*;

// "prepro.dll" -> "libprepro.so"; any other name is kept.
std::string shared_object_name(const std::string& windows_name);

// The directory (UTF-8, absolute, no trailing separator) of the module holding
// this code, as it was when the module was loaded: a host that changes its
// directory afterwards still finds the libraries beside it.
std::string module_directory();

// Opens the library, in directory when it is not empty, else in
// module_directory(). Returns null on failure; last_library_error() tells why.
LibraryHandle open_library(const std::string& windows_name, const std::string& directory = "");

// Null when the symbol is not exported.
void* find_symbol(LibraryHandle library, const char* name);

// True on success.
bool close_library(LibraryHandle library);

std::string last_library_error();

}  // namespace platform

#endif  // PLATFORM_DYNAMIC_LIBRARY_H_
