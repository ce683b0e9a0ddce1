// Both readers instantiated over the extractor records once, so that a
// record one of the two forms cannot read fails this module's build rather
// than a caller's.
#include "features/records/extractor_records.h"

#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"

namespace vesk_serialization {

template void Record<ocr::GaborFeatureExtractorInlinedByBlock>::read(common::BinaryReader&,
                                                                     ocr::GaborFeatureExtractorInlinedByBlock&, uint32_t);
template void Record<ocr::GaborFeatureExtractorInlinedByBlock>::read(common::XmlReader&,
                                                                     ocr::GaborFeatureExtractorInlinedByBlock&, uint32_t);
template void Record<ocr::FeatureExtractorWithPCA>::read(common::BinaryReader&, ocr::FeatureExtractorWithPCA&,
                                                         uint32_t);
template void Record<ocr::FeatureExtractorWithPCA>::read(common::XmlReader&, ocr::FeatureExtractorWithPCA&, uint32_t);

}  // namespace vesk_serialization
