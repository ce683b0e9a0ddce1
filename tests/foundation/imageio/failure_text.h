// What a call threw, whichever of the library's exception kinds it was.
#ifndef TESTS_FOUNDATION_IMAGEIO_FAILURE_TEXT_H_
#define TESTS_FOUNDATION_IMAGEIO_FAILURE_TEXT_H_

#include <exception>
#include <string>

namespace common::testing_files {

enum class Kind { kNone, kCString, kString, kException };

struct Failure {
  Kind kind = Kind::kNone;
  std::string text;
};

template <typename F>
Failure failure_of(F&& f) {
  try {
    f();
  } catch (const char* text) {
    return {Kind::kCString, text};
  } catch (const std::string& text) {
    return {Kind::kString, text};
  } catch (const std::exception& e) {
    return {Kind::kException, e.what()};
  }
  return {};
}

}  // namespace common::testing_files

#endif  // TESTS_FOUNDATION_IMAGEIO_FAILURE_TEXT_H_
