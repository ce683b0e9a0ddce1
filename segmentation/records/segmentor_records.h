// The resource records of the two segmentors that engine files can name,
// read the same way by both resource forms.
//
//   "NearestNeighborSegmentor" (base "TextSegmentor"), version V: the
//   sixteen settings print_lines_or_not .. file_fast_invert_x_power_y (bools,
//   paths, force_text_direction and max_nb_atoms_per_blob as ints,
//   max_blob_width_height_ratio as a double); from V = 2 also
//   despeckle_min_distance, despeckle_max_pixels (ints),
//   remove_horizontal_lines, remove_vertical_lines (bools). Paths are kept as
//   read, not made absolute.
//
//   "FittedSegmentor" (base "TextSegmentor"), version not used:
//   sub_segmentor (polymorphic; an empty pair leaves none),
//   word_fit_function_ and blob_fit_function_ (logistic functions).
#ifndef SEGMENTATION_RECORDS_SEGMENTOR_RECORDS_H_
#define SEGMENTATION_RECORDS_SEGMENTOR_RECORDS_H_

#include <cstdint>
#include <memory>

#include "segmentation/fitted/fitted_segmentor.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "segmentation/segmentor/text_segmentor.h"
#include "serialization/shared_records.h"

namespace vesk_serialization {
template <class T>
struct Record;

template <>
struct Record<ocr_asian::NearestNeighborSegmentor> {
  template <class Reader>
  static void read(Reader& reader, ocr_asian::NearestNeighborSegmentor& segmentor, uint32_t version) {
    ocr_asian::NearestNeighborSettings& s = segmentor.settings();
    reader.read("print_lines_or_not", s.print_lines_or_not);
    reader.read("file_path_for_lines", s.file_path_for_lines);
    reader.read("print_columns", s.print_columns);
    reader.read("file_path_for_columns", s.file_path_for_columns);
    reader.read("print_words_or_not", s.print_words_or_not);
    reader.read("file_path_for_words", s.file_path_for_words);
    reader.read("print_blobs_or_not", s.print_blobs_or_not);
    reader.read("file_path_for_blobs", s.file_path_for_blobs);
    reader.read("debug_directory", s.debug_directory);
    read_unsigned_as_int(reader, "force_text_direction", s.force_text_direction);
    reader.read("print_transformed_image", s.print_transformed_image);
    read_unsigned_as_int(reader, "max_nb_atoms_per_blob", s.max_nb_atoms_per_blob);
    reader.read("max_blob_width_height_ratio", s.max_blob_width_height_ratio);
    reader.read("readColumnsFromRightToLeft", s.readColumnsFromRightToLeft);
    reader.read("print_binary_image_blobs_in_color", s.print_binary_image_blobs_in_color);
    reader.read("file_fast_invert_x_power_y", s.file_fast_invert_x_power_y);
    if (version < 2) return;
    read_unsigned_as_int(reader, "despeckle_min_distance", s.despeckle_min_distance);
    read_unsigned_as_int(reader, "despeckle_max_pixels", s.despeckle_max_pixels);
    reader.read("remove_horizontal_lines", s.remove_horizontal_lines);
    reader.read("remove_vertical_lines", s.remove_vertical_lines);
  }

 private:
  // The record stores these settings as ints.
  template <class Reader>
  static void read_unsigned_as_int(Reader& reader, const char* name, uint32_t& value) {
    int32_t stored = 0;
    reader.read(name, stored);
    value = static_cast<uint32_t>(stored);
  }
};

template <>
struct Record<ocr::FittedSegmentor> {
  template <class Reader>
  static void read(Reader& reader, ocr::FittedSegmentor& segmentor, uint32_t version) {
    std::shared_ptr<ocr_asian::TextSegmentor> sub = segmentor.sub_segmentor();
    reader.read_polymorphic_element("sub_segmentor", sub);
    segmentor.set_sub_segmentor(std::move(sub));
    reader.read_body("word_fit_function_", segmentor.word_fit_function());
    reader.read_body("blob_fit_function_", segmentor.blob_fit_function());
  }
};

}  // namespace vesk_serialization

#endif  // SEGMENTATION_RECORDS_SEGMENTOR_RECORDS_H_
