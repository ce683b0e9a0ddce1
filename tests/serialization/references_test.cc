// Object references: pointer and shared-pointer records, the per-file index
// tables, polymorphic members through the registry, vectors of them.
#include <gtest/gtest.h>

#include "serialization/loader_registry.h"
#include "tests/serialization/reader_inputs.h"
#include "tests/serialization/test_classes.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {
namespace {

using resource_writer::BinaryWriter;
using resource_writer::ReferenceKind;
using resource_writer::XmlWriter;

// Tests build a record stream with BinaryWriter or as XML text, read it back through a new reader
// and check the resulting pointers. Many also check the number of bytes consumed, which shows a
// record that was read too far or not far enough.
class References : public ::testing::Test {
 protected:
  // Runs before each test, because the class names of a polymorphic member lead to a loader only
  // once the pairs are registered.
  void SetUp() override { register_test_classes(); }
};

// The members of a Holder with every reference empty.
template <class Writer>
void write_holder_fields(Writer& w) {
  // The order has to follow Record<Holder>::read: child, plain, children. The late field is left
  // out, so a caller that begins the object with version 2 or higher must write it next.
  w.write_class_names("", "");
  w.write_null_reference(ReferenceKind::kShared);
  w.begin_polymorphic_vector("children", 0);
}

// A minimal Leaf body (version v) for the binary form.
template <class Writer>
void write_leaf_body(Writer& w, const char* name, uint32_t version, int32_t number) {
  // Fields other than number keep the Leaf defaults. Enum values are passed separately as names,
  // so the record says ENGLISH while leaf.language here is still NOLANGUAGE.
  Leaf leaf;
  leaf.number = number;
  w.begin_object(name, version);
  write_leaf_fields(w, leaf, "ENGLISH", {}, "ZONE_TEXT", "");
  w.end_object(name);
}

// A zero flag byte ends the record: no index and no body follow, and the X stays unread. The
// pointer starts out non-null to prove that a null record clears it.
TEST_F(References, NullRecordIsOneByte) {
  BinaryInput in(std::string(1, '\0') + "X");
  auto leaf = std::make_shared<Leaf>();
  in.reader.read_shared_pointer(leaf, 0);
  EXPECT_EQ(leaf, nullptr);
  EXPECT_EQ(in.consumed(), 1u);
}

// The second record is one flag byte plus a four-byte index, 1 + 4 = 5, with no body. The reader
// finds 7 in its table and hands out the same object.
TEST_F(References, RepeatedIndexIsFiveBytesAndTheSameObject) {
  BinaryWriter w;
  w.write_reference(ReferenceKind::kShared, 7);
  write_leaf_body(w, "shared_pointer_value", 0, 11);
  const size_t first_size = w.bytes().size();
  w.put_u8(2);  // any nonzero byte means present
  w.put_u32(7);
  BinaryInput in(w.bytes());
  std::shared_ptr<Leaf> a, b;
  in.reader.read_shared_pointer(a, 0);
  EXPECT_EQ(in.consumed(), first_size);
  // Taken between the two reads, so the later check shows that the second read added exactly one
  // owner and made no second Leaf.
  const long count_after_first = a.use_count();
  in.reader.read_shared_pointer(b, 0);
  EXPECT_EQ(in.consumed(), first_size + 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->number, 11);
  EXPECT_EQ(a.use_count(), count_after_first + 1);
  EXPECT_EQ(a.use_count(), 3);  // a, b and the reader's table
}

// Both records use index 3 and both carry a body. With one common table the second would count as
// a repeat, and its body would be left unread.
TEST_F(References, RawAndSharedTablesAreSeparate) {
  // The root is the one raw-pointer record of a file.
  BinaryWriter w;
  w.write_class_names("Leaf", "Component");
  w.write_reference(ReferenceKind::kPointer, 3);
  write_leaf_body(w, "pointer_value", 0, 1);
  w.write_reference(ReferenceKind::kShared, 3);
  write_leaf_body(w, "shared_pointer_value", 0, 2);
  BinaryInput in(w.bytes());
  Component* root = nullptr;
  std::shared_ptr<Leaf> shared;
  in.reader.read_root_object("root", root);
  in.reader.read_shared_pointer(shared, 0);
  // The root comes back as a raw pointer that the test has to delete. Taking ownership before the
  // assertions frees it even when ASSERT_NE returns early.
  std::unique_ptr<Component> owner(root);
  auto* raw = dynamic_cast<Leaf*>(root);
  ASSERT_NE(raw, nullptr);
  EXPECT_NE(raw, shared.get());
  EXPECT_EQ(raw->number, 1);
  EXPECT_EQ(shared->number, 2);
}

// Index 4 is entered for a Leaf, so the second record needs no body: the reader finds the entry,
// sees that Picky is asked for and throws before it touches the pointer.
TEST_F(References, IndexReusedForAnotherClassFails) {
  BinaryWriter w;
  w.write_reference(ReferenceKind::kShared, 4);
  write_leaf_body(w, "shared_pointer_value", 0, 1);
  w.write_reference(ReferenceKind::kShared, 4);
  BinaryInput in(w.bytes());
  std::shared_ptr<Leaf> leaf;
  std::shared_ptr<Picky> picky;
  in.reader.read_shared_pointer(leaf, 0);
  EXPECT_EQ(thrown_text([&] { in.reader.read_shared_pointer(picky, 0); }),
            "error, the shared pointer index 4 is used for objects of two different classes");
  EXPECT_EQ(picky, nullptr);
}

TEST_F(References, IndexIsEnteredOnlyAfterTheBody) {
  // A holder (index 9) whose plain member uses index 9 too: the inner record
  // is a first occurrence with its own body; afterwards 9 is the holder.
  BinaryWriter w;
  // If the holder were entered before its body was read, the inner record would look like a repeat
  // of index 9 with the wrong class. The inner Leaf is entered first, and the finished Holder then
  // takes over the index.
  w.write_reference(ReferenceKind::kShared, 9);
  w.begin_object("shared_pointer_value", 2);
  w.write_class_names("", "");
  w.write_reference(ReferenceKind::kShared, 9);
  write_leaf_body(w, "shared_pointer_value", 0, 77);
  w.begin_polymorphic_vector("children", 0);
  // Needed because the object is begun with version 2; Record<Holder> reads late from that version
  // on.
  w.write_int("late", 1);
  w.end_object("shared_pointer_value");
  w.write_reference(ReferenceKind::kShared, 9);
  BinaryInput in(w.bytes());
  std::shared_ptr<Holder> holder, again;
  in.reader.read_shared_pointer(holder, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->plain, nullptr);
  EXPECT_EQ(holder->plain->number, 77);
  // The index now holds a Holder: reading it as a Holder gives the outer one.
  in.reader.read_shared_pointer(again, 0);
  EXPECT_EQ(again, holder);
}

// One empty name is enough to end the record, even beside a registered or an unknown name, so no
// loader error arises for Unknown. Unlike a null shared record, this keeps the old value of the
// member.
TEST_F(References, PolymorphicMemberWithEmptyNamesReadsNothingElse) {
  struct Case {
    std::string first, second;
  };
  const Case cases[] = {{"", ""}, {"Leaf", ""}, {"", "Component"}, {"Unknown", ""}};
  for (const auto& c : cases) {
    BinaryWriter w;
    w.write_class_names(c.first, c.second);
    w.put_u8(0x5A);
    BinaryInput in(w.bytes());
    auto before = std::make_shared<Leaf>();
    std::shared_ptr<Component> member = before;
    in.reader.read_polymorphic(member, 0);
    EXPECT_EQ(member, before) << c.first << "/" << c.second;
    // Two bytes of length for each name plus the characters: Leaf with an empty second name gives
    // 4 + 4 + 0 = 8. The 0x5A byte must stay unread.
    EXPECT_EQ(in.consumed(), 4 + c.first.size() + c.second.size());
  }
}

// The key in the message is the two names joined by an underscore. The XML reader reports the same
// text with the line number in front.
TEST_F(References, MissingLoaderMessages) {
  BinaryWriter b;
  b.write_class_names("Foo", "Engine");
  BinaryInput bin(b.bytes());
  std::shared_ptr<Engine> engine;
  EXPECT_EQ(thrown_text([&] { bin.reader.read_polymorphic(engine, 0); }),
            "The loader corresponding to the string Foo_Engine , has not been registred");

  XmlInput xml(xml_file("\n<m><classNames><first>Foo</first><second>Engine</second></classNames></m>"));
  EXPECT_EQ(thrown_text([&] { xml.reader.read_polymorphic_element("m", engine); }),
            "Error line 5. The loader corresponding to the string Foo_Engine , has not been registred");
}

// Finding a loader is not enough: the one for this pair produces a Component, which cannot be
// stored in an Engine pointer. The member stays null.
TEST_F(References, PairOfAnotherInterfaceIsRefused) {
  // "Leaf"/"Component" is registered, but the member holds an Engine.
  BinaryWriter w;
  w.write_class_names("Leaf", "Component");
  w.write_reference(ReferenceKind::kShared, 1);
  write_leaf_body(w, "shared_pointer_value", 0, 1);
  BinaryInput in(w.bytes());
  std::shared_ptr<Engine> engine;
  EXPECT_EQ(thrown_text([&] { in.reader.read_polymorphic(engine, 0); }),
            "The loader corresponding to the string Leaf_Component , does not give the kind of object "
            "expected here");
  EXPECT_EQ(engine, nullptr);
}

TEST_F(References, OneObjectUnderTwoBases) {
  // Holder read as a Component, then referenced again as an Engine.
  BinaryWriter w;
  w.write_class_names("Holder", "Component");
  // Index 0 is an ordinary key. Whether a reference is null is told by the flag byte, not by the
  // index.
  w.write_reference(ReferenceKind::kShared, 0);
  w.begin_object("shared_pointer_value", 0);
  w.write_class_names("", "");
  w.write_null_reference(ReferenceKind::kShared);
  w.begin_polymorphic_vector("children", 0);
  w.end_object("shared_pointer_value");
  // The second record names the other base but repeats index 0, so it has no body. The reader must
  // convert the stored Holder to its Engine part.
  w.write_class_names("Holder", "Engine");
  w.write_reference(ReferenceKind::kShared, 0);
  BinaryInput in(w.bytes());
  std::shared_ptr<Component> as_component;
  std::shared_ptr<Engine> as_engine;
  in.reader.read_polymorphic(as_component, 0);
  in.reader.read_polymorphic(as_engine, 0);
  ASSERT_NE(as_engine, nullptr);
  auto* holder = dynamic_cast<Holder*>(as_component.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(static_cast<Engine*>(holder), as_engine.get());
  // Compared as void pointers, since comparing the typed pointers would convert the Holder to its
  // Engine base first and hide the offset.
  EXPECT_NE(static_cast<void*>(as_engine.get()), static_cast<void*>(holder));  // the base is adjusted
  EXPECT_EQ(holder->late, 5);                                                  // version 0: not read
}

// Record<Picky> throws a string literal for version 1, before it reads a field. The member keeps
// its Leaf, and the count of 0 shows that the half-read object was not entered in the table.
TEST_F(References, FailureInsideABodyLeavesTheMemberAsItWas) {
  BinaryWriter w;
  w.write_class_names("Picky", "Component");
  w.write_reference(ReferenceKind::kShared, 2);
  w.begin_object("shared_pointer_value", 1);  // refused: older than 2
  w.write_class_names("Picky", "Component");
  w.write_reference(ReferenceKind::kShared, 2);
  BinaryInput in(w.bytes());
  auto before = std::make_shared<Leaf>();
  std::shared_ptr<Component> member = before;
  EXPECT_EQ(thrown_text([&] { in.reader.read_polymorphic(member, 0); }),
            "C string: error, picky version is too old, please recompile your ressource");
  EXPECT_EQ(member, before);
  EXPECT_EQ(in.reader.shared_pointer_count(), 0u);
}

// The record names a Holder while the member holds a Leaf, so the reader has to create a new
// object and cannot fill the existing one.
TEST_F(References, MemberHoldingAnotherClassIsReplacedByAFreshObject) {
  BinaryWriter w;
  w.write_class_names("Holder", "Component");
  w.write_reference(ReferenceKind::kShared, 5);
  w.begin_object("shared_pointer_value", 2);
  write_holder_fields(w);
  w.write_int("late", 12);
  w.end_object("shared_pointer_value");
  BinaryInput in(w.bytes());
  auto leaf = std::make_shared<Leaf>();
  std::shared_ptr<Component> member = leaf;
  in.reader.read_polymorphic(member, 0);
  auto* holder = dynamic_cast<Holder*>(member.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->late, 12);
  EXPECT_EQ(leaf.use_count(), 1);  // the old value is released, not reused
  // -7 is the default of Leaf, so nothing from the record was written into the old object.
  EXPECT_EQ(leaf->number, -7);
}

TEST_F(References, EmptyPolymorphicVectorIsEightBytes) {
  BinaryWriter w;
  w.begin_polymorphic_vector("children", 0);
  EXPECT_EQ(w.bytes(), std::string(8, '\0'));
  BinaryInput in(w.bytes() + "Z");
  // Starts with three elements to show that an empty record clears the vector and does not append
  // to it.
  std::vector<std::shared_ptr<Component>> children(3, std::make_shared<Leaf>());
  in.reader.read_polymorphic_vector("children", children);
  EXPECT_TRUE(children.empty());
  EXPECT_EQ(in.consumed(), 8u);
}

// The count announces a million elements, but the input ends right after it. The reader has to
// reject the count itself.
TEST_F(References, PolymorphicVectorCountIsChecked) {
  BinaryWriter w;
  w.begin_polymorphic_vector("children", 1000000);
  BinaryInput in(w.bytes());
  std::vector<std::shared_ptr<Component>> children;
  EXPECT_NE(thrown_text([&] { in.reader.read_polymorphic_vector("children", children); }).find("does not fit"),
            std::string::npos);
}

// The index -1 wraps to the unsigned 32-bit key 4294967295. The body uses tags such as n and r
// where Record<Leaf> asks for number and ratio, so the test relies on elements being taken in
// order, not by name.
TEST_F(References, XmlIndexMinusOneIsTheKeyFFFFFFFF) {
  XmlInput in(xml_file(
      "<is_allocated>1</is_allocated><shared_pointer_index>-1</shared_pointer_index>"
      "<shared_pointer_value version=\"4\"><n>3</n><r>0.5</r><f>1</f><l>x</l><t>y</t><p><path>q</path></p>"
      "<lang><tag>FRENCH</tag></lang><ls><size_vect>0</size_vect></ls>"
      "<b><min><x>0</x><y>0</y></min><max><x>1</x><y>1</y></max></b><z><tag>ZONE_TEXT</tag></z>"
      "<v><size_vect>0</size_vect></v></shared_pointer_value>"));
  std::shared_ptr<Leaf> leaf;
  in.reader.read_shared_pointer(leaf, 0);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->read_version, 4u);
  EXPECT_EQ(in.reader.find_shared_pointer<Leaf>(0xFFFFFFFFu), leaf);
}

// Reading next straight afterwards proves that the reader looks for no index or value element
// after a flag of 0.
TEST_F(References, XmlNullRecordIsTheFlagAlone) {
  XmlInput in(xml_file("<is_allocated>0</is_allocated><next>8</next>"));
  std::shared_ptr<Leaf> leaf = std::make_shared<Leaf>();
  int32_t next = 0;
  in.reader.read_shared_pointer(leaf, 0);
  in.reader.read_int("next", next);
  EXPECT_EQ(leaf, nullptr);
  EXPECT_EQ(next, 8);
}

TEST_F(References, DeepNestingIsRefused) {
  // Holders nested through their polymorphic child, deeper than allowed.
  BinaryWriter w;
  const int depth = common::kMaxObjectNesting + 5;
  // Child is the first field of a Holder, so a record written right after begin_object becomes the
  // child of the one before. Each level has its own index and therefore its own body. The objects
  // are never closed, since the limit must stop the reader first.
  for (int i = 0; i < depth; ++i) {
    w.write_class_names("Holder", "Component");
    w.write_reference(ReferenceKind::kShared, static_cast<uint32_t>(i));
    w.begin_object("shared_pointer_value", 0);
  }
  BinaryInput in(w.bytes());
  std::shared_ptr<Component> member;
  EXPECT_NE(thrown_text([&] { in.reader.read_polymorphic(member, 0); }).find("nested more than"),
            std::string::npos);
}

// One name hash is multiplied by 65599 before the other is added, modulo 2^64, so swapping the
// names changes the key. Registering the same pair of names again replaces the loader and adds no
// second entry.
TEST(Registry, KeyHashAndReplacement) {
  // FNV-1a of the empty text is the offset basis.
  EXPECT_EQ(vesk_serialization::hash_class_name_pair("", ""),
            0xcbf29ce484222325ULL * 65599ULL + 0xcbf29ce484222325ULL);
  EXPECT_NE(vesk_serialization::hash_class_name_pair("a", "b"), vesk_serialization::hash_class_name_pair("b", "a"));
  common::FileReadBuffer buffer("", 0);
  common::BinaryReader reader(buffer);
  vesk_serialization::register_loader<Component, Leaf>(reader, "X", "Component");
  // Holding on to the first loader keeps it alive, so its replacement cannot be given the same
  // address and the comparison below stays meaningful.
  auto first = reader.find_loader("X", "Component");
  vesk_serialization::register_loader<Component, Picky>(reader, "X", "Component");
  auto second = reader.find_loader("X", "Component");
  EXPECT_NE(first, second);
  EXPECT_EQ(reader.loaders().size(), 1u);
  EXPECT_TRUE((dynamic_cast<vesk_serialization::LoaderImpl<Component, Picky, common::BinaryReader>*>(second.get())));
}

}  // namespace
}  // namespace testing_classes
