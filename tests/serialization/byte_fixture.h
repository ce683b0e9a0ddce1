// Binary resource bytes written by hand, value by value, for fixtures taken
// straight from a record's field table. It knows how each kind of value is
// encoded and nothing of any record, so a fixture cannot share a misreading
// with the readers or with the writers in tools/.
#ifndef TESTS_SERIALIZATION_BYTE_FIXTURE_H_
#define TESTS_SERIALIZATION_BYTE_FIXTURE_H_

#include <cstdint>
#include <cstring>
#include <string>

namespace testing_classes {

class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Bytes& version(uint32_t v) { return u32(v); }
  Bytes& f64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
  }
  Bytes& flag(bool v) { return u8(v ? 1 : 0); }
  Bytes& narrow(const std::string& text) {
    u16(static_cast<uint16_t>(text.size()));
    bytes_ += text;
    return *this;
  }
  Bytes& wide(const std::u16string& text) {
    u16(static_cast<uint16_t>(text.size()));
    for (char16_t unit : text) u16(unit);
    return *this;
  }
  // An identifier: its version (not used), then the id.
  Bytes& id(int32_t v) { return u32(0).i32(v); }
  // A box: its version, then the minimum and the maximum point, each with a
  // version of its own.
  Bytes& box(double x_min, double y_min, double x_max, double y_max) {
    return u32(0).u32(0).f64(x_min).f64(y_min).u32(0).f64(x_max).f64(y_max);
  }
  // An enumeration: its version, then the enumerator's name.
  Bytes& enumeration(const std::string& name) { return u32(0).narrow(name); }

  const std::string& str() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace testing_classes

#endif  // TESTS_SERIALIZATION_BYTE_FIXTURE_H_
