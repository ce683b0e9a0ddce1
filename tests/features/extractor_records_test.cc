// Reading the two extractor records from both resource forms.
#include "features/records/extractor_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"
#include "tests/serialization/byte_fixture.h"
#include "tools/resource_writer/resource_writer.h"
#include "tests/test_out_dir.h"

namespace {

using resource_writer::ReferenceKind;

// These names are stored in the resource next to the base class name, and the pair selects the
// loader. They must match the registered classes letter for letter.
constexpr const char* kGabor = "GaborFeatureExtractorInlinedByBlock";
constexpr const char* kPca = "FeatureExtractorWithPCA";

// Writes the fields in the order in which the binary form stores them. That form holds no field
// names, so swapping two calls of the same type would shift values silently. The version defaults
// to 3, but the tests also load bodies marked 0, 5 and 0xDEADBEEF.
template <class Writer>
void write_gabor_body(Writer& w, const char* name, const ocr::GaborBlockSettings& s, uint32_t version = 3) {
  w.begin_object(name, version);
  w.write_int("stepSize", s.stepSize);
  w.write_int("maxWavelength", s.maxWavelength);
  w.write_int("minWavelength", s.minWavelength);
  w.write_int("nbAngles", s.nbAngles);
  w.write_double("radius", s.radius);
  w.write_bool("print_normalized_image", s.print_normalized_image);
  w.write_bool("permute_features", s.permute_features);
  w.write_bool("initialize_filters", s.initialize_filters);
  w.write_double("nb_sigmas", s.nb_sigmas);
  w.end_object(name);
}

// Frames a body as a polymorphic root: derived and base class names first, then the pointer
// record, then the object. The names have to come first because the reader must choose a class
// before it can read the fields.
template <class Writer>
void write_gabor_root(Writer& w, const ocr::GaborBlockSettings& s) {
  w.begin_root("extractor", 0);
  w.write_class_names(kGabor, "FeatureExtractor");
  w.write_reference(ReferenceKind::kPointer, 0);
  write_gabor_body(w, "pointer_value", s);
  w.end_root("extractor");
}

// A PCA record of the given version wrapping a Gabor extractor; from
// version 1 the flag, and with it the container's class names.
template <class Writer>
void write_pca_root(Writer& w, uint32_t version, bool serialize, const std::string& container_class) {
  w.begin_root("extractor", 0);
  w.write_class_names(kPca, "FeatureExtractor");
  w.write_reference(ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", version);
  w.begin_member("sub_extractor");
  w.write_class_names(kGabor, "FeatureExtractor");
  // The nested objects carry their own reference numbers, 1 here and 2 for the container, distinct
  // from 0 for the root pointer.
  w.write_reference(ReferenceKind::kShared, 1);
  ocr::GaborBlockSettings s;
  // Set explicitly because the version test reads this flag back from the sub-extractor, which
  // shows that the nested body reached the right object.
  s.permute_features = false;
  write_gabor_body(w, "shared_pointer_value", s);
  w.end_member("sub_extractor");
  // A version 0 record ends after the sub-extractor, so the serialize argument has no effect
  // there.
  if (version >= 1) {
    w.write_bool("serialize_matrix_container", serialize);
    if (serialize) {
      w.begin_member("matrix_container");
      // An empty class name stands for a null container: both names are written empty and no
      // reference record follows. Writing a reference in that case would leave the reader
      // misaligned in the binary form.
      w.write_class_names(container_class, container_class.empty() ? "" : "PCAMatrixContainer");
      if (!container_class.empty()) w.write_reference(ReferenceKind::kShared, 2);
      w.end_member("matrix_container");
    }
  }
  w.end_object("pointer_value");
  w.end_root("extractor");
}

// Registers the two extractor classes and prepares an output directory, then offers helpers that
// save a writer's content and load it back through the base pointer. No container class is
// registered here, and one of the tests depends on that.
class ExtractorRecords : public testing::Test {
 protected:
  void SetUp() override {
    // Registration has to precede any load by class name. SetUp runs before each test, so in a
    // full run the same pairs are registered again and again in one process.
    vesk_serialization::add_resource_class<common::FeatureExtractor, ocr::GaborFeatureExtractorInlinedByBlock>();
    vesk_serialization::add_resource_class<common::FeatureExtractor, ocr::FeatureExtractorWithPCA>();
    dir_ = test_support::test_out_dir("features_test_out/records");
    std::filesystem::create_directories(dir_);
  }

  // Returns the extractor as its base type, so a test must cast it to see the concrete class.
  // Exceptions from loading pass through to the caller.
  template <class Writer>
  std::shared_ptr<common::FeatureExtractor> load(const Writer& w, const std::string& name) {
    const std::filesystem::path path = dir_ / name;
    w.save(path);
    std::shared_ptr<common::FeatureExtractor> extractor;
    common::load_from_file(extractor, "extractor", path);
    return extractor;
  }

  // Loads the same content from both forms.
  template <class Write>
  std::pair<std::shared_ptr<common::FeatureExtractor>, std::shared_ptr<common::FeatureExtractor>> load_both(
      const std::string& stem, Write write) {
    // The callback is called with two unrelated writer types, so it has to be a generic lambda
    // taking auto&. The pair returned holds the binary result first and the XML one second.
    resource_writer::BinaryWriter binary;
    resource_writer::XmlWriter xml;
    write(binary);
    write(xml);
    return {load(binary, stem + ".bin"), load(xml, stem + ".xml")};
  }

  std::filesystem::path dir_;
};

// Step, maximum wavelength and angle count are left at their defaults, which is where the expected
// 12, 22 and 6 come from. The other settings are assigned here, so a mix-up between neighbouring
// fields would show.
TEST_F(ExtractorRecords, BothFormsReadTheSameGaborExtractor) {
  ocr::GaborBlockSettings s;
  s.minWavelength = 6;
  s.radius = 8.25;
  s.print_normalized_image = true;
  s.permute_features = false;
  s.initialize_filters = true;
  // 1.95 has no exact binary form, so the exact comparison further down also requires the XML text
  // to carry enough digits to restore the same double.
  s.nb_sigmas = 1.95;
  const auto [from_binary, from_xml] = load_both("gabor", [&](auto& w) { write_gabor_root(w, s); });
  for (const auto& loaded : {from_binary, from_xml}) {
    auto gabor = std::dynamic_pointer_cast<ocr::GaborFeatureExtractorInlinedByBlock>(loaded);
    ASSERT_TRUE(gabor);
    const ocr::GaborBlockSettings& got = gabor->settings();
    EXPECT_EQ(got.stepSize, 12);
    EXPECT_EQ(got.maxWavelength, 22);
    EXPECT_EQ(got.minWavelength, 6);
    EXPECT_EQ(got.nbAngles, 6);
    EXPECT_EQ(got.radius, 8.25);
    EXPECT_TRUE(got.print_normalized_image);
    EXPECT_FALSE(got.permute_features);
    EXPECT_TRUE(got.initialize_filters);
    EXPECT_EQ(got.nb_sigmas, 1.95);
    EXPECT_FALSE(gabor->is_initialised());  // tables come with init
  }
}

// The size is 4 bytes of version, 4 * 4 for the integers, 8 for the radius, 3 for the flags and 8
// for the last double: 4 + 16 + 8 + 3 + 8 = 39. The odd version number shows that a body loads
// whatever version it carries, as the layout does not depend on it.
TEST_F(ExtractorRecords, BinaryGaborBodyIsThirtyNineBytes) {
  resource_writer::BinaryWriter w;
  write_gabor_body(w, "body", ocr::GaborBlockSettings{}, 0xDEADBEEF);
  ASSERT_EQ(w.bytes().size(), 39u);
  const std::filesystem::path path = dir_ / "body.bin";
  w.save(path);
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  // load_object_from_file reads the bare body into an existing object, without class names or a
  // pointer record.
  EXPECT_NO_THROW(common::load_object_from_file(extractor, "body", path));
  resource_writer::BinaryWriter shorter;
  // Dropping the last byte cuts into nb_sigmas, the final field, so a short read is reported even
  // when everything before it was complete.
  shorter.put_bytes(w.bytes().substr(0, 38));
  shorter.save(path);
  EXPECT_THROW(common::load_object_from_file(extractor, "body", path), common::BasicException);
}

// One setting at a time is moved away from the defaults, so a refusal can be traced to that
// setting. The refusal happens during the load itself, before any call to init.
TEST_F(ExtractorRecords, UnsupportedGaborSettingsAreRefusedWhileReading) {
  struct Case {
    const char* what;
    void (*change)(ocr::GaborBlockSettings&);
  };
  const Case cases[] = {
      {"step", [](ocr::GaborBlockSettings& s) { s.stepSize = 8; }},
      {"wavelength", [](ocr::GaborBlockSettings& s) { s.maxWavelength = 30; }},
      {"angles", [](ocr::GaborBlockSettings& s) { s.nbAngles = 8; }},
      {"radius", [](ocr::GaborBlockSettings& s) { s.radius = 4.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ocr::GaborBlockSettings s;
    c.change(s);
    for (int form = 0; form < 2; ++form) {
      // The message is examined as well as the type, because a truncated file raises
      // BasicException too and would otherwise pass for a refused setting.
      try {
        if (form == 0) {
          resource_writer::BinaryWriter w;
          write_gabor_root(w, s);
          load(w, "bad.bin");
        } else {
          resource_writer::XmlWriter w;
          write_gabor_root(w, s);
          load(w, "bad.xml");
        }
        FAIL() << form;
      } catch (const common::BasicException& e) {
        EXPECT_NE(e.message().find("unsupported setting"), std::string::npos) << e.message();
      }
    }
  }
}

// The first case passes serialize as true with version 0: the writer leaves the flag out and the
// reader must report false. The last one has the flag set but an empty class name, so the flag
// reads true while the container stays null.
TEST_F(ExtractorRecords, PcaRecordVersionsAndTheContainerFlag) {
  struct Case {
    const char* stem;
    uint32_t version;
    bool serialize;
    bool flag_read;
  };
  const Case cases[] = {{"pca_v0", 0, true, false}, {"pca_v1_off", 1, false, false}, {"pca_v1_empty", 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const auto [from_binary, from_xml] =
        load_both(c.stem, [&](auto& w) { write_pca_root(w, c.version, c.serialize, ""); });
    for (const auto& loaded : {from_binary, from_xml}) {
      auto pca = std::dynamic_pointer_cast<ocr::FeatureExtractorWithPCA>(loaded);
      ASSERT_TRUE(pca);
      auto sub = std::dynamic_pointer_cast<ocr::GaborFeatureExtractorInlinedByBlock>(pca->get_sub_extractor());
      ASSERT_TRUE(sub);
      EXPECT_FALSE(sub->settings().permute_features);
      EXPECT_EQ(pca->get_serialize_matrix_container(), c.flag_read);
      EXPECT_EQ(pca->get_matrix_container(), nullptr);
    }
  }
}

// The loader key joins derived and base names with an underscore, as the expected message shows.
// Version 1 and a set flag are both needed, since otherwise the container's class name would not
// be written at all.
TEST_F(ExtractorRecords, NamedContainerClassHasNoLoader) {
  for (const char* stem : {"pca_named.bin", "pca_named.xml"}) {
    SCOPED_TRACE(stem);
    try {
      if (std::string(stem).ends_with(".bin")) {
        resource_writer::BinaryWriter w;
        write_pca_root(w, 1, true, "FeatureTreeWithClustering");
        load(w, stem);
      } else {
        resource_writer::XmlWriter w;
        write_pca_root(w, 1, true, "FeatureTreeWithClustering");
        load(w, stem);
      }
      FAIL();
    } catch (const common::BasicException& e) {
      EXPECT_NE(e.message().find("The loader corresponding to the string "
                                 "FeatureTreeWithClustering_PCAMatrixContainer , has not been registred"),
                std::string::npos)
          << e.message();
    }
  }
}

// Hand-made bytes, field by field from the stored layout of each record.
testing_classes::Bytes gabor_fixture_body(uint32_t version) {
  // Built without resource_writer, so a layout mistake shared by writer and reader would still be
  // noticed. The chained calls append in order, and that order is the format.
  testing_classes::Bytes b;
  b.version(version).i32(12).i32(22).i32(7).i32(6);  // stepSize, maxWavelength, minWavelength, nbAngles
  b.f64(8.0);                                         // radius
  b.flag(true).flag(false).flag(false);               // print_normalized_image, permute_features, initialize_filters
  b.f64(2.0);                                         // nb_sigmas
  return b;
}

// Expects exactly the values written by gabor_fixture_body, so the two must change together.
void expect_gabor_fixture(const ocr::GaborFeatureExtractorInlinedByBlock& extractor) {
  const ocr::GaborBlockSettings& s = extractor.settings();
  EXPECT_EQ(s.stepSize, 12);
  EXPECT_EQ(s.maxWavelength, 22);
  EXPECT_EQ(s.minWavelength, 7);
  EXPECT_EQ(s.nbAngles, 6);
  EXPECT_EQ(s.radius, 8.0);
  EXPECT_TRUE(s.print_normalized_image);
  EXPECT_FALSE(s.permute_features);
  EXPECT_FALSE(s.initialize_filters);
  EXPECT_EQ(s.nb_sigmas, 2.0);
}

TEST_F(ExtractorRecords, GaborByteFixture) {
  const testing_classes::Bytes b = gabor_fixture_body(5);
  ASSERT_EQ(b.size(), 39u);
  const std::filesystem::path path = dir_ / "gabor_fixture.bin";
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the load opens the file. Binary mode keeps bytes equal to a newline from being
  // translated on some platforms.
  std::ofstream(path, std::ios::binary) << b.str();
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  common::load_object_from_file(extractor, "body", path);
  expect_gabor_fixture(extractor);
}

TEST_F(ExtractorRecords, PcaByteFixture) {
  // The engine-file framing (class names, a pointer record), then the PCA
  // record of version 1: its sub-extractor as a polymorphic member, the flag
  // and an empty container pair.
  testing_classes::Bytes b;
  // The root framing comes in the same order as in write_pca_root: derived name, base name, then
  // the pointer record. The version that follows already belongs to the PCA body.
  b.narrow(kPca).narrow("FeatureExtractor").u8(1).u32(0);
  b.version(1);
  b.narrow(kGabor).narrow("FeatureExtractor").u8(1).u32(4);
  const testing_classes::Bytes gabor = gabor_fixture_body(0);
  // The sub-extractor's body sits inside the PCA record, so it must be spliced in before the
  // container flag and names.
  const std::string with_gabor = b.str() + gabor.str();
  testing_classes::Bytes rest;
  // The flag is set but both names are empty, so no reference record follows and the container
  // must load as null.
  rest.flag(true).narrow("").narrow("");
  const std::filesystem::path path = dir_ / "pca_fixture.bin";
  std::ofstream(path, std::ios::binary) << with_gabor + rest.str();
  std::shared_ptr<common::FeatureExtractor> loaded;
  common::load_from_file(loaded, "extractor", path);
  auto pca = std::dynamic_pointer_cast<ocr::FeatureExtractorWithPCA>(loaded);
  ASSERT_TRUE(pca);
  auto sub = std::dynamic_pointer_cast<ocr::GaborFeatureExtractorInlinedByBlock>(pca->get_sub_extractor());
  ASSERT_TRUE(sub);
  expect_gabor_fixture(*sub);
  EXPECT_TRUE(pca->get_serialize_matrix_container());
  EXPECT_EQ(pca->get_matrix_container(), nullptr);
}

}  // namespace
