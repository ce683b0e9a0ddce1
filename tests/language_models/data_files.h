// Helpers of the data-file tests: a scratch folder per test, byte builders
// for hand-made binary fixtures, and the code and text of a failed load.
#ifndef TESTS_LANGUAGE_MODELS_DATA_FILES_H_
#define TESTS_LANGUAGE_MODELS_DATA_FILES_H_

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/core/exceptions.h"

namespace language_models_test {

namespace fs = std::filesystem;

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(ASIAN_BINARY_DIR) / "language_models_test" / info->test_suite_name() / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path write(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

// Little-endian pieces of a binary fixture.
struct Bytes {
  std::string data;
  Bytes& u8(uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& i64(int64_t v) {
    const auto bits = static_cast<uint64_t>(v);
    return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
  }
  Bytes& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
};

struct Failure {
  bool thrown = false;
  int code = 0;
  std::string text;
};

// The BasicException of load(), or thrown == false.
inline Failure failure_of(const std::function<void()>& load) {
  Failure f;
  try {
    load();
  } catch (const common::BasicException& e) {
    f.thrown = true;
    f.code = e.code();
    f.text = e.what();
  }
  return f;
}

// Every XML element name (after the three header lines) replaced by "x".
inline std::string rename_elements(const std::string& xml) {
  size_t start = 0;
  for (int line = 0; line < 3; ++line) start = xml.find('\n', start) + 1;
  std::string out = xml.substr(0, start);
  for (size_t i = start; i < xml.size(); ++i) {
    out.push_back(xml[i]);
    if (xml[i] != '<') continue;
    if (i + 1 < xml.size() && xml[i + 1] == '/') out.push_back(xml[++i]);
    while (i + 1 < xml.size() && xml[i + 1] != '>' && xml[i + 1] != ' ') ++i;
    out.push_back('x');
  }
  return out;
}

}  // namespace language_models_test

#endif  // TESTS_LANGUAGE_MODELS_DATA_FILES_H_
