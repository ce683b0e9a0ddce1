// What a hostile or damaged file can make the readers do: a count far beyond
// the data commits memory only for the items present, a failed data-file
// load leaves its target untouched, both texts of a 32-bit index are one key,
// and a class-name pair cannot be claimed by two classes.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "engine/result/basic_ocr_result.h"
#include "foundation/core/memory_hooks.h"
#include "serialization/resource_loading.h"
#include "serialization/result_records.h"
#include "tests/serialization/reader_inputs.h"
#include "tests/serialization/test_classes.h"
#include "tests/support/peak_memory.h"
#include "tools/resource_writer/resource_writer.h"

namespace testing_classes {
namespace {

namespace fs = std::filesystem;
using test_support::PeakMemory;

// A blob pool whose "data" vector claims count entries; what follows the
// count is filler bytes (zeros read as empty blobs in the binary form).
std::string binary_blob_pool(uint32_t count, size_t filler) {
  resource_writer::BinaryWriter w;
  w.put_u32(0);  // the pool's version
  w.put_u32(count);
  return w.bytes() + std::string(filler, '\0');
}

std::string xml_blob_pool(uint32_t count, size_t filler) {
  return xml_file("<blobs version=\"0\"><data><size_vect>" + std::to_string(count) + "</size_vect>" +
                  std::string(filler, ' '));
}

TEST(BoundedReading, AHugeCountInASmallBodyCommitsMemoryForTheDataPresentOnly) {
  // Each count passes the early check against the bytes left (5 bytes an
  // entry in the binary form, 4 in XML), yet an entry takes far more in
  // memory than either: sizing the vector from the count would cost about 40
  // times the file.
  constexpr size_t kFiller = 1 << 20;
  struct Case {
    const char* form;
    std::string bytes;
  };
  const Case cases[] = {
      {"binary", binary_blob_pool(static_cast<uint32_t>(kFiller / 5), kFiller)},
      {"xml", xml_blob_pool(static_cast<uint32_t>(kFiller / 4), kFiller)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    common::Pool<ocr::BasicBlob> pool;
    std::string failure;
    int64_t peak = 0;
    {
      common::FileReadBuffer buffer(c.bytes.data(), c.bytes.size());
      PeakMemory memory;
      failure = thrown_text([&] {
        if (std::string(c.form) == "binary") {
          common::BinaryReader reader(buffer);
          reader.read_body("blobs", pool);
        } else {
          common::XmlReader reader(buffer);
          reader.read_body("blobs", pool);
        }
      });
      peak = memory.peak_bytes();
    }
    EXPECT_NE(failure, "");
    EXPECT_LT(peak, static_cast<int64_t>(6 * c.bytes.size())) << failure;
  }
}

TEST(BoundedReading, AVectorThatFitsIsStillReadWhole) {
  // Growth must not change what is read: a thousand entries, then the list.
  resource_writer::BinaryWriter w;
  w.put_u32(1000);
  for (int i = 0; i < 1000; ++i) w.write_double("item", i * 0.5);
  BinaryInput in(w.bytes(), false);
  std::vector<double> values = {7, 8};
  in.reader.read("values", values);
  ASSERT_EQ(values.size(), 1000u);
  EXPECT_EQ(values[999], 499.5);
  EXPECT_EQ(in.consumed(), w.bytes().size());
}

TEST(BoundedReading, PolymorphicVectorKeepsNamedlessEntriesAndDropsTheRest) {
  // Entries the file names by an empty pair keep their value; entries past
  // the count go.
  register_test_classes();
  resource_writer::BinaryWriter w;
  w.begin_polymorphic_vector("children", 2);
  w.write_class_names("", "");
  w.write_class_names("", "");
  BinaryInput in(w.bytes());
  auto first = std::make_shared<Leaf>();
  std::vector<std::shared_ptr<Component>> children = {first, std::make_shared<Leaf>(), std::make_shared<Leaf>()};
  in.reader.read_polymorphic_vector("children", children);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], first);
}

class DataFileLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(ASIAN_BINARY_DIR) / "serialization_bounded_test" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(DataFileLoad, AFailedLoadLeavesTheTargetAsItWas) {
  // A leaf whose body breaks off after its first fields: the fields read
  // before the failure must not show in the target.
  resource_writer::BinaryWriter w;
  w.put_u32(3);
  w.write_int("number", 41);
  w.write_double("ratio", 9.5);
  const fs::path cut = write("cut.bin", w.bytes());
  Leaf leaf;
  leaf.number = 5;
  leaf.label = "kept";
  const Leaf before = leaf;
  EXPECT_THROW(common::load_object_from_file(leaf, "leaf", cut), common::BasicException);
  EXPECT_EQ(leaf, before);
}

TEST_F(DataFileLoad, ASuccessfulLoadReplacesTheWholeTarget) {
  // Fields the record does not hold come from a fresh object, not from the
  // target's old value.
  resource_writer::BinaryWriter w;
  w.put_u32(0);
  Leaf written;
  written.number = 12;
  write_leaf_fields(w, written, "KOREAN", {}, "ZONE_TEXT", "");
  Leaf leaf;
  leaf.read_version = 77;
  common::load_object_from_file(leaf, "leaf", write("leaf.bin", w.bytes()));
  EXPECT_EQ(leaf.number, 12);
  EXPECT_EQ(leaf.read_version, 0u);
  EXPECT_EQ(leaf.language, common::KOREAN);
}

TEST(XmlIndex, SignedAndUnsignedTextsAreOneKey) {
  // The first record of each case holds the body, the second names the same
  // key in the other text and must give the same object.
  register_test_classes();
  struct Case {
    const char* first;
    const char* second;
    uint32_t key;
  };
  const Case cases[] = {{"-1", "4294967295", 0xFFFFFFFFu},
                        {"4294967295", "-1", 0xFFFFFFFFu},
                        {"-2147483648", "2147483648", 0x80000000u},
                        {"7", "7", 7u}};
  const std::string leaf_body =
      "<shared_pointer_value><n>3</n><r>0.5</r><f>1</f><l>x</l><t>y</t><p><path>q</path></p>"
      "<lang><tag>FRENCH</tag></lang><ls><size_vect>0</size_vect></ls>"
      "<b><min><x>0</x><y>0</y></min><max><x>1</x><y>1</y></max></b><z><tag>ZONE_TEXT</tag></z>"
      "<v><size_vect>0</size_vect></v></shared_pointer_value>";
  auto record = [](const char* index) {
    return "<is_allocated>1</is_allocated><shared_pointer_index>" + std::string(index) + "</shared_pointer_index>";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    XmlInput in(xml_file(record(c.first) + leaf_body + record(c.second)));
    std::shared_ptr<Leaf> first, second;
    in.reader.read_shared_pointer(first, 0);
    in.reader.read_shared_pointer(second, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(in.reader.find_shared_pointer<Leaf>(c.key), first);
  }
}

TEST(XmlIndex, TextOutsideBothRangesIsRefused) {
  for (const char* text : {"4294967296", "-2147483649", "x", ""}) {
    SCOPED_TRACE(text);
    XmlInput in(xml_file(std::string("<is_allocated>1</is_allocated><shared_pointer_index>") + text +
                         "</shared_pointer_index>"));
    std::shared_ptr<Leaf> leaf;
    EXPECT_NE(thrown_text([&] { in.reader.read_shared_pointer(leaf, 0); }).find("couldnt be casted"),
              std::string::npos);
  }
}

TEST(Catalogue, APairClaimedByAnotherClassIsRefused) {
  register_test_classes();
  const size_t size = vesk_serialization::catalogue_size();
  EXPECT_EQ(thrown_text([] { vesk_serialization::add_resource_class<Component, Picky>("Leaf", "Component"); }),
            "the class pair Leaf_Component is already registered for another class");
  EXPECT_NE(thrown_text([] { vesk_serialization::add_resource_class<Engine, Holder>("Holder", "Component"); }), "");
  // The same classes again change nothing.
  vesk_serialization::add_resource_class<Component, Leaf>();
  EXPECT_EQ(vesk_serialization::catalogue_size(), size);
}

}  // namespace
}  // namespace testing_classes
