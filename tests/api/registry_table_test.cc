// The registry table against the full list of pairs engine files may name:
// every pair whose classes exist is registered, under the names the file
// format uses, for the right classes and in the list's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "adapters/corvane/corvane_records.h"
#include "adapters/kov/kov_engine.h"
#include "adapters/kov/kov_renormalized_engine.h"
#include "api/engine_loading.h"
#include "decision/engine/decision_engine.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_result.h"
#include "features/feature_extractor_with_pca.h"
#include "features/gabor_block_extractor.h"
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

namespace registry_table_test {
namespace {

// One expected registration. The two names are what the resource file carries, the type pointers
// say which classes the registry must tie to them, and the last two members hold what the classes
// say about themselves. The table test compares names, types and position, while the name test
// compares prototype_name and base_constant. The pointers refer to std::type_info objects, which
// live for the whole program, so a Row may be copied freely.
struct Row {
  std::string implementation;
  std::string base;
  // Null while the classes are not built yet.
  const std::type_info* implementation_type = nullptr;
  // Both type pointers are set together by built and stay null together otherwise, so testing
  // implementation_type is enough to tell the two kinds of row apart.
  const std::type_info* base_type = nullptr;
  // Creates an object when called and returns the name it reports. An empty function marks a row
  // that has no class to ask.
  std::function<std::string()> prototype_name;
  std::string base_constant;
};

// The template takes the base first, but the function arguments take the implementation name
// first. Swapping the two names still compiles and shows up as a failed comparison in the tests.
template <class Base, class Impl>
Row built(const char* implementation, const char* base) {
  // The braces fill Row in declaration order, so reordering its members breaks this line. The
  // lambda default-constructs Impl only when called, so building the table creates no recognizers
  // or models, but Impl must have a default constructor.
  return Row{implementation, base, &typeid(Impl), &typeid(Base), [] { return Impl().get_class_name(); },
             Base::kClassName};
}

Row pending(const char* implementation, const char* base) {
  Row row;
  row.implementation = implementation;
  row.base = base;
  return row;
}

// Every pair, in registration order, with the names resource files use. When
// a class arrives, its rows turn from pending into built.
const std::vector<Row>& full_table() {
  // Built on the first call and then shared, so references to its rows stay valid for the rest of
  // the program. The index of a row is its expected place in the registration order, so a new pair
  // has to go where it is registered and not simply at the end.
  static const std::vector<Row> rows = {
      built<ocr::DoubleVectorCompressor, ocr::ComputationChache>("ComputationCache", "DoubleVectorCompressor"),
      built<ocr_asian::TextSegmentor, ocr_asian::NearestNeighborSegmentor>("NearestNeighborSegmentor", "TextSegmentor"),
      built<ocr_asian::TextSegmentor, ocr::FittedSegmentor>("FittedSegmentor", "TextSegmentor"),
      built<ocr::OCREngine, ocr::DecisionEngine>("DecisionEngine", "OCREngine"),
      built<ocr::SingleCharRecognizer, ocr::FeatureBasedSingleCharRecognizer>("FeatureBasedSingleCharRecognizer",
                                                                             "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::FeatureBasedSingleCharRecognizer>("FeatureBasedSingleCharRecognizer", "OCREngine"),
      built<ocr::SingleCharRecognizerFromFeatureVec, ocr::FeatureBasedSingleCharRecognizer>(
          "FeatureBasedSingleCharRecognizer", "SingleCharRecognizerFromFeatureVec"),
      built<ocr::SingleCharRecognizer, ocr::FittedSingleCharRecognizer2>("FittedSingleCharRecognizer2",
                                                                        "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::SingleCharRecognizerWithClustering>("SingleCharRecognizerWithClustering",
                                                                     "OCREngine"),
      built<ocr::SingleCharRecognizer, ocr::SingleCharRecognizerWithClustering>(
          "SingleCharRecognizerWithClustering", "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::SimilarCharactersFeatureBasedSingleCharRecognizer>(
          "SimilarCharactersFeatureBasedSingleCharRecognizer", "OCREngine"),
      built<ocr::SingleCharRecognizer, ocr::SimilarCharactersFeatureBasedSingleCharRecognizer>(
          "SimilarCharactersFeatureBasedSingleCharRecognizer", "SingleCharRecognizer"),
      built<ocr::SingleCharRecognizerFromFeatureVec, ocr::SimilarCharactersFeatureBasedSingleCharRecognizer>(
          "SimilarCharactersFeatureBasedSingleCharRecognizer", "SingleCharRecognizerFromFeatureVec"),
      built<ocr::OCRResult, ocr::BasicOCRResult>("BasicOcrResult", "OCRResult"),
      built<ocr::OCRResult, ocr::FeatureBasedSingleCharResult>("FeatureBasedSingleCharResult", "OCRResult"),
      built<ocr::LanguageModel, ocr::LanguageModelImpl<ocr::TypographicalModel>>("LanguageModelImpl(TypographicalModel)", "LanguageModel"),
      built<ocr::LanguageModel, ocr::LanguageModelImpl<ocr::SpecialCharsModel>>("LanguageModelImpl(SpecialCharsModel)", "LanguageModel"),
      built<ocr::LanguageModel, ocr::LanguageModelImpl<ocr::BigramModel>>("LanguageModelImpl(BigramModel)", "LanguageModel"),
      built<ocr::LanguageModel, ocr::LanguageModelImpl<ocr::SingleCharCombinationModel>>("LanguageModelImpl(SingleCharCombinationModel)", "LanguageModel"),
      built<common::FeatureExtractor, ocr::FeatureExtractorWithPCA>("FeatureExtractorWithPCA", "FeatureExtractor"),
      built<common::FeatureExtractor, ocr::GaborFeatureExtractorInlinedByBlock>("GaborFeatureExtractorInlinedByBlock",
                                                                              "FeatureExtractor"),
      built<ocr::SingleCharRecognizer, ocr::OCREngineFromKOV>("OCREngineFromKOV", "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::OCREngineFromKOV>("OCREngineFromKOV", "OCREngine"),
      built<ocr::SingleCharRecognizer, ocr::RenormalizedOCREngineFromKOV>("RenormalizedOCREngineFromKOV",
                                                                          "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::RenormalizedOCREngineFromKOV>("RenormalizedOCREngineFromKOV", "OCREngine"),
      built<ocr::SingleCharRecognizer, ocr::OCREngineFromCorvane>("OCREngineFromCorvane", "SingleCharRecognizer"),
      built<ocr::SingleCharRecognizer, ocr::CorvaneSingleCharRecognizer>("CorvaneSingleCharRecognizer",
                                                                         "SingleCharRecognizer"),
      built<ocr::OCREngine, ocr::OCREngineFromCorvane>("OCREngineFromCorvane", "OCREngine"),
      built<ocr::OCRResult, ocr::OCRResultFromCorvane>("OCRResultFromCorvane", "OCRResult"),
  };
  return rows;
}

// The table's position of a registered pair, or -1 for a pair of the tests.
int position_in_table(const vesk_serialization::RegisteredPair& pair) {
  // Both names are needed for a match because one class can stand under several bases.
  // FeatureBasedSingleCharRecognizer has three rows: index 4 under SingleCharRecognizer, 5 under
  // OCREngine and 6 under SingleCharRecognizerFromFeatureVec.
  const auto& rows = full_table();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].implementation == pair.implementation_name && rows[i].base == pair.base_name) {
      return static_cast<int>(i);
    }
  }
  // No index is negative, so -1 cannot be mistaken for a row. The caller must test for it before
  // casting to size_t, where it would become a huge index.
  return -1;
}

TEST(RegistryTable, HoldsEveryBuiltPairUnderItsNamesInOrder) {
  // A fixed count catches a row dropped from the table, which the comparisons below would miss:
  // its pair would look like one added by a test and be skipped. Adding or removing a pair means
  // changing this number too.
  ASSERT_EQ(full_table().size(), 29u);
  // Registration has to come before the snapshot on the next line, since this test may be the
  // first in the program to need the classes.
  ocr::api::register_resource_classes();
  const std::vector<vesk_serialization::RegisteredPair> registered = vesk_serialization::registered_pairs();
  std::vector<int> positions;
  for (const auto& pair : registered) {
    const int position = position_in_table(pair);
    if (position < 0) continue;
    const Row& row = full_table()[static_cast<size_t>(position)];
    SCOPED_TRACE(row.implementation + "_" + row.base);
    // Stops the test here, because the next comparisons dereference the row's type pointers.
    ASSERT_NE(row.implementation_type, nullptr) << "registered, but its row is still pending";
    // Compares the type_info objects and not their addresses, since one type may have more than
    // one such object when several binaries are loaded.
    EXPECT_EQ(*pair.implementation_type, *row.implementation_type);
    EXPECT_EQ(*pair.base_type, *row.base_type);
    positions.push_back(position);
  }
  // The positions were collected in registration order, so they must rise. Gaps are allowed here
  // and are reported by the loop below.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << "registered out of the table's order";
  // The sort check accepts equal neighbours, so a pair registered twice needs its own check.
  // Positions 3, 4, 4 pass the line above and fail here; in a sorted list equal values are always
  // adjacent.
  EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
  // The first loop went from the registry to the table. This one goes back from the table to the
  // registry and finds rows that no registered pair matched.
  for (size_t i = 0; i < full_table().size(); ++i) {
    const Row& row = full_table()[i];
    if (row.implementation_type == nullptr) continue;
    EXPECT_NE(std::find(positions.begin(), positions.end(), static_cast<int>(i)), positions.end())
        << row.implementation << "_" << row.base << " is built but not registered";
  }
}

TEST(RegistryTable, EachBuiltClassAnswersTheNameItIsRegisteredUnder) {
  for (const Row& row : full_table()) {
    // Calling an empty std::function throws, so rows without a class are passed over.
    if (!row.prototype_name) continue;
    // The name comes from a live object through get_class_name, not from the registry, so the
    // class and the table are compared directly. The base has no object of its own here, which is
    // why its constant is compared instead.
    EXPECT_EQ(row.prototype_name(), row.implementation);
    EXPECT_EQ(row.base_constant, row.base);
  }
}

TEST(RegistryTable, AddingItAgainChangesNothing) {
  // The first call fills the catalogue if no earlier test has done so. Taking the size before it
  // would make the result depend on the order in which tests run.
  ocr::api::register_resource_classes();
  const size_t size = vesk_serialization::catalogue_size();
  ocr::api::register_resource_classes();
  // Repeats a single pair through the template as well, since the call above covers only the list
  // as a whole. The pair is already present as BasicOcrResult under OCRResult, so the size must
  // not move.
  vesk_serialization::add_resource_class<ocr::OCRResult, ocr::BasicOCRResult>();
  EXPECT_EQ(vesk_serialization::catalogue_size(), size);
}

}  // namespace
}  // namespace registry_table_test
