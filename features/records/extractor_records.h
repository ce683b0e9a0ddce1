// The resource records of the two feature extractors that engine files can
// name, for both resource forms.
//
//   "GaborFeatureExtractorInlinedByBlock" (base "FeatureExtractor"), version
//   not used: stepSize, maxWavelength, minWavelength, nbAngles (int), radius
//   (double), print_normalized_image, permute_features, initialize_filters
//   (bool), nb_sigmas (double). Binary: 39 bytes with the version. Settings
//   the block accumulator cannot serve are refused while the record is read.
//
//   "FeatureExtractorWithPCA" (base "FeatureExtractor"), version V:
//   sub_extractor (polymorphic); from V = 1 serialize_matrix_container
//   (bool) and, only when it is true, matrix_container (polymorphic, base
//   "PCAMatrixContainer"; no class is registered under that base, so only an
//   empty pair reads).
#ifndef FEATURES_RECORDS_EXTRACTOR_RECORDS_H_
#define FEATURES_RECORDS_EXTRACTOR_RECORDS_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "features/feature_extractor.h"
#include "features/feature_extractor_with_pca.h"
#include "features/gabor_block_extractor.h"
#include "features/pca_matrix_container.h"
#include "serialization/record.h"

namespace vesk_serialization {

template <>
struct Record<ocr::GaborFeatureExtractorInlinedByBlock> {
  template <class Reader>
  static void read(Reader& reader, ocr::GaborFeatureExtractorInlinedByBlock& extractor, uint32_t version) {
    ocr::GaborBlockSettings s;
    reader.read_int("stepSize", s.stepSize);
    reader.read_int("maxWavelength", s.maxWavelength);
    reader.read_int("minWavelength", s.minWavelength);
    reader.read_int("nbAngles", s.nbAngles);
    reader.read_double("radius", s.radius);
    reader.read_bool("print_normalized_image", s.print_normalized_image);
    reader.read_bool("permute_features", s.permute_features);
    reader.read_bool("initialize_filters", s.initialize_filters);
    reader.read_double("nb_sigmas", s.nb_sigmas);
    extractor.set_settings(s);
  }
};

template <>
struct Record<ocr::FeatureExtractorWithPCA> {
  template <class Reader>
  static void read(Reader& reader, ocr::FeatureExtractorWithPCA& extractor, uint32_t version) {
    std::shared_ptr<common::FeatureExtractor> sub;
    reader.read_polymorphic_element("sub_extractor", sub);
    extractor.set_sub_extractor(std::move(sub));
    if (version == 0) return;
    bool serialize = false;
    reader.read_bool("serialize_matrix_container", serialize);
    extractor.set_serialize_matrix_container(serialize);
    if (!serialize) return;
    std::shared_ptr<ocr::PCAMatrixContainer> container;
    reader.read_polymorphic_element("matrix_container", container);
    extractor.set_matrix_container(std::move(container));
  }
};

}  // namespace vesk_serialization

#endif  // FEATURES_RECORDS_EXTRACTOR_RECORDS_H_
