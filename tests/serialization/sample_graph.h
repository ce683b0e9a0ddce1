// A small engine file written by either writer: a Holder root (seen as an
// Engine) whose members reference a shared Leaf several times, a second
// Leaf, a nested Holder and an empty reference.
#ifndef TESTS_SERIALIZATION_SAMPLE_GRAPH_H_
#define TESTS_SERIALIZATION_SAMPLE_GRAPH_H_

#include "tests/serialization/test_classes.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {

// The expected value for the body that write_sample_leaf_body writes. Its enum fields and path are
// repeated there as text, so both functions must be changed together.
inline Leaf sample_leaf() {
  Leaf leaf;
  leaf.number = -123456;
  // 0.1 has no exact binary form and operator== compares exactly, so a text form needs enough
  // digits to give back the same double.
  leaf.ratio = 0.1;
  leaf.flag = true;
  // Contains the characters that XML has to escape.
  leaf.label = "a <label> & \"quotes\"";
  leaf.text = u"\u4E2D\u6587 text";
  leaf.file = "dir/\xE6\x96\x87.bin";
  leaf.language = common::JAPANESE;
  leaf.languages = {common::KOREAN, common::SCHINESE, common::MONGOLIAN_CYR};
  leaf.box = Box{30.5, 40.25, 1, -2};
  leaf.zone_type = 3;
  // operator== treats -0.0 and 0.0 as equal, so a lost sign needs a separate check.
  leaf.values = {1e-300, -0.0, 12345.678};
  // Also written as the object version, which Record<Leaf> stores back into this field.
  leaf.read_version = 3;
  return leaf;
}

template <class Writer>
void write_sample_leaf_body(Writer& w, const char* name) {
  const Leaf leaf = sample_leaf();
  w.begin_object(name, leaf.read_version);
  write_leaf_fields(w, leaf, "JAPANESE", {"KOREAN", "SCHINESE", "MONGOLIAN_CYR"}, "ZONE_BARCODE",
                    "dir/\xE6\x96\x87.bin");
  w.end_object(name);
}

// Has no late field, so it suits only objects begun with a version below 2.
template <class Writer>
void write_holder_fields_empty(Writer& w) {
  w.begin_member("child");
  w.write_class_names("", "");
  w.end_member("child");
  w.begin_member("plain");
  w.write_null_reference(resource_writer::ReferenceKind::kShared);
  w.end_member("plain");
  w.begin_polymorphic_vector("children", 0);
  w.end_polymorphic_vector("children");
}

template <class Writer>
void write_sample_graph(Writer& w) {
  using resource_writer::ReferenceKind;
  // Shared indices run from 1 to 3; the root has index 0 as a pointer record. Index 1 gets its
  // body under child, the first place the reader meets it, and later uses give the index alone.
  w.begin_root("ocr_engine", 1);
  w.write_class_names("Holder", "Engine");
  w.write_reference(ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 2);
  {
    w.begin_member("child");  // the shared leaf, body at its first reference
    w.write_class_names("Leaf", "Component");
    w.write_reference(ReferenceKind::kShared, 1);
    write_sample_leaf_body(w, "shared_pointer_value");
    w.end_member("child");

    w.begin_member("plain");  // the same leaf again: index only
    w.write_reference(ReferenceKind::kShared, 1);
    w.end_member("plain");

    // The count must equal the number of virtual_item blocks below: Leaf 2, Holder 3, an empty
    // reference and Leaf 1 again.
    w.begin_polymorphic_vector("children", 4);
    w.begin_member("virtual_item");
    w.write_class_names("Leaf", "Component");
    w.write_reference(ReferenceKind::kShared, 2);
    // Version 0 equals the default read_version of other, so the Leaf read back can compare equal
    // to it.
    w.begin_object("shared_pointer_value", 0);
    Leaf other;
    other.number = 2;
    write_leaf_fields(w, other, "NOLANGUAGE", {}, "ZONE_TEXT", "");
    w.end_object("shared_pointer_value");
    w.end_member("virtual_item");

    w.begin_member("virtual_item");
    w.write_class_names("Holder", "Component");
    w.write_reference(ReferenceKind::kShared, 3);
    w.begin_object("shared_pointer_value", 0);
    write_holder_fields_empty(w);
    w.end_object("shared_pointer_value");
    w.end_member("virtual_item");

    w.begin_member("virtual_item");
    w.write_class_names("", "");
    w.end_member("virtual_item");

    w.begin_member("virtual_item");
    w.write_class_names("Leaf", "Component");
    w.write_reference(ReferenceKind::kShared, 1);
    w.end_member("virtual_item");
    w.end_polymorphic_vector("children");

    // Written because the root body has version 2; the nested Holder has version 0 and keeps 5.
    w.write_int("late", 99);
  }
  w.end_object("pointer_value");
  w.end_root("ocr_engine");
}

}  // namespace testing_classes

#endif  // TESTS_SERIALIZATION_SAMPLE_GRAPH_H_
