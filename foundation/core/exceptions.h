// The library's own exception types.
//
// What is thrown inside the library, and how the exported functions report it:
//   const char* literal   fixed refusal texts        -> the text, the export's fixed code
//   std::string           texts built at run time    -> the text, the export's fixed code
//   BasicException        failures with a host code  -> the message and its own code
//   ProgressMonitorStop   cancellation by the host   -> the reading functions' cancel code
//   std::exception        standard/Boost failures    -> what(), the export's fixed code
#ifndef FOUNDATION_CORE_EXCEPTIONS_H_
#define FOUNDATION_CORE_EXCEPTIONS_H_

#include <cstdint>
#include <exception>
#include <string>

namespace common {

class BasicException : public std::exception {
 public:
  BasicException(const std::string& message, int code) : message_(message), code_(code) {}
  BasicException(const BasicException&) = default;
  BasicException& operator=(const BasicException&) = default;
  ~BasicException() override = default;

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  int32_t code() const { return code_; }

 private:
  std::string message_;
  int32_t code_;
};

// Thrown when the host cancels a computation; caught as a std::string too.
class ProgressMonitorStop : public std::string {
 public:
  ProgressMonitorStop() : std::string("computation was canceled") {}
};

}  // namespace common

#endif  // FOUNDATION_CORE_EXCEPTIONS_H_
