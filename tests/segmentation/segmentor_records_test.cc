// The two segmentor records read from both resource forms, at the lowest and
// highest versions each reads differently.
#include "segmentation/records/segmentor_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "serialization/resource_loading.h"
#include "tests/segmentation/register_segmentors.h"
#include "tools/resource_writer/resource_writer.h"
#include "tests/test_out_dir.h"

namespace {

using ocr_asian::NearestNeighborSegmentor;
using ocr_asian::NearestNeighborSettings;
using resource_writer::ReferenceKind;

// Settings unlike the defaults in every field.
NearestNeighborSettings stored_settings() {
  // Because the values differ from the defaults, a field that the reader skips shows up as a
  // mismatch when whole settings are compared.
  NearestNeighborSettings s;
  s.print_lines_or_not = true;
  s.file_path_for_lines = "logs/lines.dia";
  s.print_columns = true;
  s.file_path_for_columns = "logs/columns.dia";
  s.print_words_or_not = true;
  s.file_path_for_words = "logs/words.dia";
  s.print_blobs_or_not = true;
  s.file_path_for_blobs = "logs/blobs.dia";
  s.debug_directory = "relative/debug";
  s.force_text_direction = 2;
  s.print_transformed_image = true;
  s.max_nb_atoms_per_blob = 5;
  s.max_blob_width_height_ratio = 1.75;
  s.readColumnsFromRightToLeft = false;
  s.print_binary_image_blobs_in_color = true;
  // The bytes C3 A9 are é in UTF-8, so a path outside ASCII goes through both forms. The dot after
  // \xA9 ends the escape; a hexadecimal digit there would be taken as part of it.
  s.file_fast_invert_x_power_y = "tables/f\xC3\xA9.xml";
  s.despeckle_min_distance = 6;
  s.despeckle_max_pixels = 12;
  s.remove_horizontal_lines = false;
  s.remove_vertical_lines = false;
  return s;
}

// One template serves the binary and the XML writer, so both forms get the same fields in the same
// order. Keep that order in step with the reader: the binary form can hold bare values without
// names, as the version-1 tail test does, and there position alone tells the fields apart.
template <class Writer>
void write_nearest_body(Writer& w, const char* name, uint32_t version, const NearestNeighborSettings& s) {
  w.begin_object(name, version);
  w.write_bool("print_lines_or_not", s.print_lines_or_not);
  w.write_path("file_path_for_lines", s.file_path_for_lines.string());
  w.write_bool("print_columns", s.print_columns);
  w.write_path("file_path_for_columns", s.file_path_for_columns.string());
  w.write_bool("print_words_or_not", s.print_words_or_not);
  w.write_path("file_path_for_words", s.file_path_for_words.string());
  w.write_bool("print_blobs_or_not", s.print_blobs_or_not);
  w.write_path("file_path_for_blobs", s.file_path_for_blobs.string());
  w.write_path("debug_directory", s.debug_directory.string());
  w.write_int("force_text_direction", static_cast<int32_t>(s.force_text_direction));
  w.write_bool("print_transformed_image", s.print_transformed_image);
  w.write_int("max_nb_atoms_per_blob", static_cast<int32_t>(s.max_nb_atoms_per_blob));
  w.write_double("max_blob_width_height_ratio", s.max_blob_width_height_ratio);
  w.write_bool("readColumnsFromRightToLeft", s.readColumnsFromRightToLeft);
  w.write_bool("print_binary_image_blobs_in_color", s.print_binary_image_blobs_in_color);
  w.write_path("file_fast_invert_x_power_y", s.file_fast_invert_x_power_y.string());
  // Versions 0 and 1 produce the same fields and differ in the version number alone; these four
  // begin with version 2.
  if (version >= 2) {
    w.write_int("despeckle_min_distance", static_cast<int32_t>(s.despeckle_min_distance));
    w.write_int("despeckle_max_pixels", static_cast<int32_t>(s.despeckle_max_pixels));
    w.write_bool("remove_horizontal_lines", s.remove_horizontal_lines);
    w.write_bool("remove_vertical_lines", s.remove_vertical_lines);
  }
  w.end_object(name);
}

// A fitted segmentor of the given version around a nearest-neighbour one
// (nearest_version < 0: an empty class-name pair).
template <class Writer>
void write_fitted_root(Writer& w, uint32_t version, int nearest_version) {
  // The layout is a class-name pair, a reference, then the object body. The sub-segmentor repeats
  // that pattern inside its member, with reference number 1 because the outer object has 0.
  w.begin_root("segmentor", 0);
  w.write_class_names("FittedSegmentor", "TextSegmentor");
  w.write_reference(ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", version);
  w.begin_member("sub_segmentor");
  if (nearest_version < 0) {
    // An empty pair stands for a null sub-segmentor: neither a reference nor a body follows it,
    // and the member closes directly.
    w.write_class_names("", "");
  } else {
    w.write_class_names("NearestNeighborSegmentor", "TextSegmentor");
    w.write_reference(ReferenceKind::kShared, 1);
    write_nearest_body(w, "shared_pointer_value", static_cast<uint32_t>(nearest_version), stored_settings());
  }
  w.end_member("sub_segmentor");
  // Both functions are written whether or not there is a sub-segmentor. Their four numbers all
  // differ, so swapped functions or swapped parameters would be caught.
  write_logistic(w, "word_fit_function_", -1.5, 0.25);
  write_logistic(w, "blob_fit_function_", 2.5, -0.75);
  w.end_object("pointer_value");
  w.end_root("segmentor");
}

template <class Writer>
void write_nearest_root(Writer& w, uint32_t version) {
  w.begin_root("segmentor", 0);
  w.write_class_names("NearestNeighborSegmentor", "TextSegmentor");
  w.write_reference(ReferenceKind::kPointer, 0);
  // The body is the same as inside a fitted segmentor; the object name changes with the holder,
  // pointer_value here and shared_pointer_value there.
  write_nearest_body(w, "pointer_value", version, stored_settings());
  w.end_root("segmentor");
}

class SegmentorRecords : public testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test of this fixture, so registering has to tolerate being repeated
    // within one process. It comes before any load, since the files name their classes as text.
    segmentation_test::register_segmentors();
    dir_ = test_support::test_out_dir("segmentation_test_out/records");
    std::filesystem::create_directories(dir_);
  }

  // Saves the writer's output and loads it straight back through the base class pointer. The name
  // "segmentor" has to match the root name the write functions use. Callers cast the result to the
  // class they expect.
  template <class Writer>
  std::shared_ptr<ocr_asian::TextSegmentor> load(const Writer& w, const std::string& name) {
    const auto path = dir_ / name;
    w.save(path);
    std::shared_ptr<ocr_asian::TextSegmentor> segmentor;
    common::load_from_file(segmentor, "segmentor", path);
    return segmentor;
  }

  // Both forms of one writer call, read back.
  template <class WriteRoot>
  std::vector<std::shared_ptr<ocr_asian::TextSegmentor>> load_both(const std::string& stem, WriteRoot write) {
    // The callback is called with two unrelated writer types, which is why the tests pass generic
    // lambdas. The result holds the binary reading first and the XML reading second.
    resource_writer::BinaryWriter binary;
    resource_writer::XmlWriter xml;
    write(binary);
    write(xml);
    return {load(binary, stem + ".bin"), load(xml, stem + ".xml")};
  }

  std::filesystem::path dir_;
};

// What a record of version 0 or 1 leaves at the defaults.
NearestNeighborSettings with_version_one_fields(const NearestNeighborSettings& stored) {
  // Starts from the stored values and puts back the four fields that exist from version 2 on. For
  // example, despeckle_min_distance returns from 6 to its default while max_nb_atoms_per_blob
  // stays 5.
  NearestNeighborSettings expected = stored;
  const NearestNeighborSettings defaults;
  expected.despeckle_min_distance = defaults.despeckle_min_distance;
  expected.despeckle_max_pixels = defaults.despeckle_max_pixels;
  expected.remove_horizontal_lines = defaults.remove_horizontal_lines;
  expected.remove_vertical_lines = defaults.remove_vertical_lines;
  return expected;
}

TEST_F(SegmentorRecords, NearestNeighborAtVersionsZeroOneAndTwo) {
  for (uint32_t version : {0u, 1u, 2u}) {
    // The version is part of the file name, as in nearest_v1.bin and nearest_v1.xml, so the rounds
    // do not overwrite each other's files.
    const auto loaded = load_both("nearest_v" + std::to_string(version),
                                  [&](auto& w) { write_nearest_root(w, version); });
    for (const auto& segmentor : loaded) {
      auto nearest = std::dynamic_pointer_cast<NearestNeighborSegmentor>(segmentor);
      // A failed cast ends the test here, before the pointer is dereferenced below.
      ASSERT_NE(nearest, nullptr) << version;
      const NearestNeighborSettings expected =
          version >= 2 ? stored_settings() : with_version_one_fields(stored_settings());
      EXPECT_EQ(nearest->settings(), expected) << version;
      // Paths stay as stored, relative ones included.
      EXPECT_EQ(nearest->settings().debug_directory, "relative/debug");
    }
  }
}

TEST_F(SegmentorRecords, VersionOneBodyEndsAfterThePowerFunctionFile) {
  // The four later fields follow a version-1 body in the file: the gate must
  // leave them unread, so the settings keep their defaults.
  resource_writer::BinaryWriter w;
  // The bytes appended after this root are 6, 12, false and false, the same values stored_settings
  // holds for the later fields. A reader that went on past its version would therefore pick up
  // plausible settings, and the comparison with the defaults would expose it.
  write_nearest_root(w, 1);
  w.put_u32(6);
  w.put_u32(12);
  w.put_u8(0);
  w.put_u8(0);
  auto nearest = std::dynamic_pointer_cast<NearestNeighborSegmentor>(load(w, "nearest_v1_tail.bin"));
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->settings(), with_version_one_fields(stored_settings()));
}

TEST_F(SegmentorRecords, FittedAroundNearestAtLowestAndHighestVersions) {
  // The fitted record's version reaches begin_object and nothing else, so versions 0 and 9 carry
  // identical fields and must load alike. The nearest-neighbour record inside stays at version 2
  // in both.
  for (uint32_t version : {0u, 9u}) {
    const auto loaded = load_both("fitted_v" + std::to_string(version),
                                  [&](auto& w) { write_fitted_root(w, version, 2); });
    for (const auto& segmentor : loaded) {
      auto fitted = std::dynamic_pointer_cast<ocr::FittedSegmentor>(segmentor);
      ASSERT_NE(fitted, nullptr);
      EXPECT_EQ(fitted->word_fit_function(), (ocr::LogisticFunction{-1.5, 0.25}));
      EXPECT_EQ(fitted->blob_fit_function(), (ocr::LogisticFunction{2.5, -0.75}));
      auto nearest = std::dynamic_pointer_cast<NearestNeighborSegmentor>(fitted->sub_segmentor());
      ASSERT_NE(nearest, nullptr);
      EXPECT_EQ(nearest->settings(), stored_settings());
    }
  }
}

TEST_F(SegmentorRecords, FittedWithEmptyPairKeepsNoSubSegmentor) {
  // The -1 selects the empty pair.
  const auto loaded = load_both("fitted_empty", [&](auto& w) { write_fitted_root(w, 0, -1); });
  for (const auto& segmentor : loaded) {
    auto fitted = std::dynamic_pointer_cast<ocr::FittedSegmentor>(segmentor);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->sub_segmentor(), nullptr);
    // The blob function is the last thing in the record, so its correct values show that the
    // reader took nothing extra after the empty pair.
    EXPECT_EQ(fitted->blob_fit_function(), (ocr::LogisticFunction{2.5, -0.75}));
  }
}

TEST_F(SegmentorRecords, TruncatedRecordFailsTheLoad) {
  resource_writer::BinaryWriter w;
  write_nearest_root(w, 2);
  // Dropping three bytes from the end leaves the names and most of the body intact, so loading
  // starts normally and runs out of data late.
  const std::string bytes = w.bytes().substr(0, w.bytes().size() - 3);
  const auto path = dir_ / "nearest_truncated.bin";
  {
    // The inner block closes and flushes the stream before the load opens the same path. Binary
    // mode keeps the bytes untranslated, and truncation clears what an earlier run left.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::shared_ptr<ocr_asian::TextSegmentor> segmentor;
  try {
    common::load_from_file(segmentor, "segmentor", path);
    // Reached when the load does not throw; FAIL records the failure and returns from the test.
    FAIL();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15002);
  }
  // The caller's pointer is still null after the failure, so no partly read segmentor gets out.
  EXPECT_EQ(segmentor, nullptr);
}

}  // namespace
