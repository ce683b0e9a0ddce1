// The registry table: every (implementation, base) pair an engine file may
// name, one line a pair, in the order readers have always registered them.
//
// How to add a pair:
//   1. Both classes declare `static constexpr const char* kClassName` and the
//      implementation's get_class_name() returns it; the implementation has
//      a default constructor and a vesk_serialization::Record.
//   2. Include the header of its Record below and add the line
//        pair<Base, Impl>();
//      at the pair's place in the order: that of the full table in
//      tests/api/registry_table_test.cc, which lists every pair with or
//      without its class.
//   3. In that test, turn the pair's row from pending("Impl", "Base") into
//      built<Base, Impl>("Impl", "Base").
// Names are never written here: they come from the constants, so the name in
// a file and the name the class answers cannot drift apart. A name claimed by
// two classes is refused when the table is added.
#include "api/registry_table.h"

#include "adapters/corvane/corvane_records.h"
#include "adapters/kov/kov_records.h"

#include "decision/engine/decision_engine_records.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/result/ocr_result.h"
#include "engine/single_char_result.h"
#include "features/feature_extractor.h"
#include "features/records/extractor_records.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/combination/single_char_combination_model.h"
#include "language_models/model/language_model.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "recognizers/clustering/clustering_recognizer_records.h"
#include "recognizers/dictionary/dictionary_records.h"
#include "recognizers/feature_based/recognizer_records.h"
#include "recognizers/fitted/fitted_records.h"
#include "recognizers/similar_characters/similar_characters_recognizer_records.h"
#include "serialization/loader_catalogue.h"
#include "serialization/result_records.h"
#include "segmentation/records/segmentor_records.h"

namespace ocr::api {
namespace {

template <class Base, class Impl>
void pair() {
  vesk_serialization::add_resource_class<Base, Impl>();
}

}  // namespace

void add_registry_table() {
  pair<DoubleVectorCompressor, ComputationChache>();
  pair<ocr_asian::TextSegmentor, ocr_asian::NearestNeighborSegmentor>();
  pair<ocr_asian::TextSegmentor, FittedSegmentor>();
  pair<OCREngine, DecisionEngine>();
  pair<SingleCharRecognizer, FeatureBasedSingleCharRecognizer>();
  pair<OCREngine, FeatureBasedSingleCharRecognizer>();
  pair<SingleCharRecognizerFromFeatureVec, FeatureBasedSingleCharRecognizer>();
  pair<SingleCharRecognizer, FittedSingleCharRecognizer2>();
  pair<OCREngine, SingleCharRecognizerWithClustering>();
  pair<SingleCharRecognizer, SingleCharRecognizerWithClustering>();
  pair<OCREngine, SimilarCharactersFeatureBasedSingleCharRecognizer>();
  pair<SingleCharRecognizer, SimilarCharactersFeatureBasedSingleCharRecognizer>();
  pair<SingleCharRecognizerFromFeatureVec, SimilarCharactersFeatureBasedSingleCharRecognizer>();
  pair<OCRResult, BasicOCRResult>();
  pair<OCRResult, FeatureBasedSingleCharResult>();
  pair<LanguageModel, LanguageModelImpl<TypographicalModel>>();
  pair<LanguageModel, LanguageModelImpl<SpecialCharsModel>>();
  pair<LanguageModel, LanguageModelImpl<BigramModel>>();
  pair<LanguageModel, LanguageModelImpl<SingleCharCombinationModel>>();
  pair<common::FeatureExtractor, FeatureExtractorWithPCA>();
  pair<common::FeatureExtractor, GaborFeatureExtractorInlinedByBlock>();
  pair<SingleCharRecognizer, OCREngineFromKOV>();
  pair<OCREngine, OCREngineFromKOV>();
  pair<SingleCharRecognizer, RenormalizedOCREngineFromKOV>();
  pair<OCREngine, RenormalizedOCREngineFromKOV>();
  pair<SingleCharRecognizer, OCREngineFromCorvane>();
  pair<SingleCharRecognizer, CorvaneSingleCharRecognizer>();
  pair<OCREngine, OCREngineFromCorvane>();
  pair<OCRResult, OCRResultFromCorvane>();
}

}  // namespace ocr::api
