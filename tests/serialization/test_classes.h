// Small classes that stand for the registered components in the reader
// tests: two interfaces, a leaf with one field of every kind, a holder with
// every kind of reference (and its interface as a second base, so that the
// conversion to it moves the pointer), and a record with a minimum version.
#ifndef TESTS_SERIALIZATION_TEST_CLASSES_H_
#define TESTS_SERIALIZATION_TEST_CLASSES_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/result/enum_names.h"
#include "foundation/core/box.h"
#include "foundation/core/exceptions.h"
#include "serialization/record.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {

struct Component {
  virtual ~Component() = default;
  static constexpr const char* kClassName = "Component";
  virtual std::string get_class_name() const { return kClassName; }
};

struct Engine {
  virtual ~Engine() = default;
  static constexpr const char* kClassName = "Engine";
  virtual std::string get_class_name() const { return kClassName; }
};

struct Leaf : Component {
  int32_t number = -7;
  double ratio = 0.25;
  bool flag = false;
  std::string label = "default";
  std::u16string text;
  std::filesystem::path file;
  common::LanguageTag language = common::NOLANGUAGE;
  std::vector<common::LanguageTag> languages;
  Box box;
  int32_t zone_type = 0;
  std::vector<double> values;
  uint32_t read_version = 0;

  static constexpr const char* kClassName = "Leaf";
  std::string get_class_name() const override { return kClassName; }
  friend bool operator==(const Leaf& a, const Leaf& b) {
    return a.number == b.number && a.ratio == b.ratio && a.flag == b.flag && a.label == b.label &&
           a.text == b.text && a.file == b.file && a.language == b.language && a.languages == b.languages &&
           a.box == b.box && a.zone_type == b.zone_type && a.values == b.values && a.read_version == b.read_version;
  }
};

}  // namespace testing_classes

template <>
struct vesk_serialization::Record<testing_classes::Leaf> {
  template <class Reader>
  static void read(Reader& reader, testing_classes::Leaf& leaf, uint32_t version) {
    leaf.read_version = version;
    reader.read_int("number", leaf.number);
    reader.read_double("ratio", leaf.ratio);
    reader.read_bool("flag", leaf.flag);
    reader.read_string("label", leaf.label);
    reader.read_wstring("text", leaf.text);
    reader.read_path("file", leaf.file);
    reader.read_language("language", leaf.language);
    reader.read("languages", leaf.languages);
    reader.read_box("box", leaf.box);
    reader.read_zone_type("zone_type", leaf.zone_type);
    reader.read("values", leaf.values);
  }
};

namespace testing_classes {

template <class Writer>
void write_leaf_fields(Writer& w, const Leaf& leaf, const std::string& language,
                       const std::vector<std::string>& languages, const std::string& zone_type,
                       const std::string& path_utf8) {
  w.write_int("number", leaf.number);
  w.write_double("ratio", leaf.ratio);
  w.write_bool("flag", leaf.flag);
  w.write_string("label", leaf.label);
  w.write_wstring("text", leaf.text);
  w.write_path("file", path_utf8);
  w.write_enum("language", language);
  w.begin_vector("languages", static_cast<uint32_t>(languages.size()));
  for (const auto& name : languages) w.write_enum("item", name);
  w.end_vector("languages");
  w.write_box("box", leaf.box);
  w.write_enum("zone_type", zone_type);
  w.begin_vector("values", static_cast<uint32_t>(leaf.values.size()));
  for (double v : leaf.values) w.write_double("item", v);
  w.end_vector("values");
}

// Two bases: the Engine part does not start at the object's address.
struct Holder : Component, Engine {
  std::shared_ptr<Component> child;
  std::shared_ptr<Leaf> plain;
  std::vector<std::shared_ptr<Component>> children;
  int32_t late = 5;  // from version 2 on

  static constexpr const char* kClassName = "Holder";
  std::string get_class_name() const override { return kClassName; }
};

}  // namespace testing_classes

template <>
struct vesk_serialization::Record<testing_classes::Holder> {
  template <class Reader>
  static void read(Reader& reader, testing_classes::Holder& holder, uint32_t version) {
    reader.read_polymorphic_element("child", holder.child);
    reader.read_shared_pointer_element("plain", holder.plain);
    reader.read_polymorphic_vector("children", holder.children);
    if (version >= 2) reader.read_int("late", holder.late);
  }
};

namespace testing_classes {

// Refuses bodies older than version 2 before reading anything.
struct Picky : Component {
  int32_t value = 0;
  static constexpr const char* kClassName = "Picky";
  std::string get_class_name() const override { return kClassName; }
};

}  // namespace testing_classes

template <>
struct vesk_serialization::Record<testing_classes::Picky> {
  template <class Reader>
  static void read(Reader& reader, testing_classes::Picky& picky, uint32_t version) {
    if (version < 2) throw "error, picky version is too old, please recompile your ressource";
    reader.read_int("value", picky.value);
  }
};

namespace testing_classes {

// Fails with a BasicException of its own inside its body.
struct Failing : Component {
  static constexpr const char* kClassName = "Failing";
  std::string get_class_name() const override { return kClassName; }
};

}  // namespace testing_classes

template <>
struct vesk_serialization::Record<testing_classes::Failing> {
  template <class Reader>
  static void read(Reader& reader, testing_classes::Failing&, uint32_t) {
    throw common::BasicException("failing body", -4242);
  }
};

namespace testing_classes {

// Adds the test pairs to the catalogue (idempotent).
void register_test_classes();

}  // namespace testing_classes

#endif  // TESTS_SERIALIZATION_TEST_CLASSES_H_
