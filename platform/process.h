// Facts about the running process that the platform provides.
#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

#include <cstdio>
#include <string>

namespace platform {

// Full path (UTF-8) of the running executable; empty when it cannot be told.
std::string executable_path();

// Opens a file named by a UTF-8 path with an fopen mode; null on failure.
std::FILE* open_file(const std::string& utf8_path, const char* mode);

}  // namespace platform

#endif  // PLATFORM_PROCESS_H_
