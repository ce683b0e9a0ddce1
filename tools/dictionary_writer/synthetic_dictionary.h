// Synthetic feature dictionaries of any size, for benchmarks and tests:
// random models over a one-dimension-a-group cache (16 value levels, 8
// weight codes), their compact accurate vectors consistent with their fast
// positions, and queries drawn near a chosen model.
#ifndef TOOLS_DICTIONARY_WRITER_SYNTHETIC_DICTIONARY_H_
#define TOOLS_DICTIONARY_WRITER_SYNTHETIC_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "recognizers/dictionary/feature_tree.h"

namespace dictionary_writer {

struct SyntheticShape {
  int32_t nb_models = 7000;
  int32_t nb_dims = 301;
  int32_t nb_characters = 3500;
  int32_t nb_intermediate_elems = 64;
  uint32_t seed = 7;
};

// A checked, searchable dictionary (finish_reading has run).
std::unique_ptr<ocr::FeatureTree> make_synthetic_dictionary(const SyntheticShape& shape);

// A feature vector near the average of one model (values moved by up to
// noise either way).
std::vector<int32_t> synthetic_query(const ocr::FeatureTree& tree, int32_t model, int32_t noise, uint32_t seed);

}  // namespace dictionary_writer

#endif  // TOOLS_DICTIONARY_WRITER_SYNTHETIC_DICTIONARY_H_
