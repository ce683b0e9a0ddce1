// The similar-characters recognizer around a scripted sub-recognizer that
// confuses O with Q: the zoomed second look on the zone of Q's tail tells
// them apart; the re-ranked candidates, the cases that keep the
// sub-recognizer's answer, resources through its manager, the debug log and
// the record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "recognizers/similar_characters/similar_character_fbscr_ressource_manager.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "recognizers/similar_characters/similar_characters_recognizer_records.h"
#include "serialization/file_read_buffer.h"
#include "serialization/xml_reader.h"
#include "tests/recognizers/feature_vec_script.h"
#include "tools/dictionary_writer/confusion_table_writer.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

using feature_vec_script::ScriptedFeatureVecRecognizer;
using dictionary_writer::Form;

// 160 features: a 16 x 10 nearest-pixel grid of the image, 1 where dark.
class ZoneExtractor : public common::FeatureExtractor {
 public:
  int32_t get_nb_features() const override { return 160; }
  // Resets the vector to 160 zeros first, so a reused vector carries nothing over. Cells are
  // stored row by row, 16 to a row.
  void compute_features(const common::Image& image, std::vector<double>& features, uint8_t*) override {
    features.assign(160, 0.0);
    const int32_t w = image.get_width(), h = image.get_height();
    for (int32_t gy = 0; gy < 10; ++gy) {
      for (int32_t gx = 0; gx < 16; ++gx) {
        // Takes the pixel at the middle of each cell. For a width of 24 the columns run from 24 /
        // 32 = 0 to 31 x 24 / 32 = 23, so the sample stays inside the image for any positive size,
        // also when pixels are fewer than cells and get read more than once.
        const int32_t x = (2 * gx + 1) * w / 32, y = (2 * gy + 1) * h / 20;
        features[static_cast<size_t>(gy * 16 + gx)] = image.get_row(y)[x] < 128 ? 1.0 : 0.0;
      }
    }
  }
  // Loads nothing and only counts the call, which lets a test check how often the recognizer
  // initialises its extractor.
  void init_with_ressources(SearchPathIterator, SearchPathIterator, common::RessourcesManager&) override { ++inits; }
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>&) override { return {}; }
  void set_debug_directory(const std::u16string& d) override { debug_directory = d; }
  void set_print_debug(bool) override {}
  void set_debug_name(const std::string&) override {}
  std::string get_class_name() const override { return "ZoneExtractor"; }
  // Copies the whole object, so a clone starts with the same inits count and debug directory.
  std::shared_ptr<common::FeatureExtractor> clone(bool) const override { return std::make_shared<ZoneExtractor>(*this); }
  int inits = 0;
  std::u16string debug_directory;
};

// A ring, and for Q a square tail at the lower right.
common::BasicImage glyph(bool tail) {
  common::BasicImage image(40, 40, common::kGreyImage, 300, 300);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const double r = std::hypot(x - 20.0, y - 20.0);
      // The ring covers distances 10 to 14 from the centre and the tail covers pixels 28 to 37
      // both ways. They overlap near (28, 28), where the distance is about 11.3; only the tail's
      // ink outside the ring separates Q from O.
      const bool ink = (r >= 10 && r <= 14) || (tail && x >= 28 && x < 38 && y >= 28 && y < 38);
      image.get_row(y)[x] = ink ? 0 : 255;
    }
  }
  return image;
}

// On the 40-pixel glyphs the window around 0.8 is 32 - 12 = 20 to 44, cut to 40. That crop of 20
// by 20 pixels contains the whole tail.
const ocr::ZoomCentre kTail{0.8, 0.8};

// Builds the prototype from the same crop and the same extractor that the recognizer uses, so the
// glyph it was made from is at distance 0. With all weights at 1, the distance to another glyph is
// the number of grid cells that differ.
ocr::WeightedSingleCharacterProperties prototype_of(const common::BasicImage& image, uint16_t code) {
  ZoneExtractor e;
  ocr::WeightedSingleCharacterProperties p;
  e.compute_features(*ocr::SimilarCharactersDifferentiation::zoom_image(image, kTail), p.average_, nullptr);
  p.weights_.assign(p.average_.size(), 1.0);
  p.value = {code, 0};
  return p;
}

ocr::ConfusingCharacter entry(uint16_t code, std::vector<ocr::WeightedSingleCharacterProperties> prototypes) {
  ocr::AccurateElementList list;
  list.all_accurate_elems = std::move(prototypes);
  return {{code, 0}, {kTail, list}};
}

struct Rig {
  std::shared_ptr<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer> recognizer =
      std::make_shared<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer>();
  std::shared_ptr<ScriptedFeatureVecRecognizer> sub = std::make_shared<ScriptedFeatureVecRecognizer>();
  std::shared_ptr<ZoneExtractor> extractor = std::make_shared<ZoneExtractor>();
  std::filesystem::path directory = test_support::test_out_dir("recognizers_similar_characters");
  common::BasicImage o = glyph(false), q = glyph(true);

  // confusions: the list under O (default: Q, told from O by the tail).
  explicit Rig(std::vector<ocr::ConfusingCharacter> confusions = {}, bool same_proba = true, bool debug = false) {
    // An empty argument stands for the default list, so a test cannot ask for no confusions this
    // way; it passes an entry without prototypes instead. The glyphs o and q are members with
    // initialisers, so they are ready before this body runs.
    if (confusions.empty()) confusions = {entry('Q', {prototype_of(o, 'O'), prototype_of(q, 'Q')})};
    tiny::Builder b;
    b.add({.code = 'O'});
    dictionary_writer::save(directory / "tree.bin", dictionary_writer::feature_tree_bytes(*b.finish(), Form::kBinary));
    // Q's list contains Q itself and R, which is why a win for Q adds two candidates.
    dictionary_writer::save(directory / "same.bin",
                            dictionary_writer::same_proba_bytes({{{'Q', 0}, {{'Q', 0}, {'R', 0}}}}, 1, Form::kBinary));
    dictionary_writer::save(directory / "confusions.xml",
                            confusion_writer::table_bytes({{{'O', 0}, confusions}}, 5, Form::kXml));
    ocr::SimilarCharactersFeatureBasedSingleCharRecognizer::Settings s;
    s.feature_dico = "tree.bin";
    if (same_proba) s.same_proba_file = "same.bin";
    s.confusing_table_file = "confusions.xml";
    s.extractor = extractor;
    s.sub_single_char_recognizer = sub;
    s.print_debug_log = debug;
    s.debug_log_dir = directory / "debug";
    // The settings go in before the resources are initialised, because they hold the file names
    // that are looked up in the search directory. The files themselves must also be on disk by
    // then.
    recognizer->apply_settings(std::move(s));
    static_cast<ocr::SingleCharRecognizer&>(*recognizer).init_ressources(std::vector<std::u16string>{directory.u16string()});
    // The script puts O first, so the table's list under O is the one consulted, whatever image is
    // read.
    sub->script({{'O', 10.0}, {'Q', 12.0}});  // it confuses the two
  }

  // Copies the candidates out, so that a test can compare them after further reads. An answer that
  // is not a feature-based result also gives an empty vector, so emptiness alone does not prove
  // that a result came back.
  std::vector<ocr::CharacterCandidate> read(const common::BasicImage& image) {
    const auto* result = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
        recognizer->recognise(image, nullptr, nullptr, true, nullptr, nullptr));
    return result != nullptr ? result->candidates : std::vector<ocr::CharacterCandidate>{};
  }
};

ocr::CharacterCandidate candidate(char16_t c, double d) { return {std::u16string(1, c), d, false}; }

TEST(SimilarCharactersRecognizerTest, TheZoomedSecondLookTellsQFromO) {
  Rig rig;
  // O's list sends the recognizer to the tail zone, where the image equals Q's prototype. Since Q
  // differs from the top candidate, the new candidates are added in front. The old Q at 12 is not
  // removed, so the value Q appears twice.
  EXPECT_EQ(rig.read(rig.q), (std::vector<ocr::CharacterCandidate>{candidate('Q', 8.0), candidate('R', 8.0),
                                                                     candidate('O', 10.0), candidate('Q', 12.0)}))
      << "Q and its same-probability companion at 0.8 x 10, before the sub-recognizer's candidates";
  EXPECT_EQ(rig.read(rig.o), rig.sub->answer.candidates) << "the second look agrees with O";
  // The sub-recognizer is handed the full vector from the rig's extractor.
  EXPECT_EQ(rig.sub->last_features.size(), 160u);
}

TEST(SimilarCharactersRecognizerTest, WithoutSameProbabilityTableOneCandidateIsAdded) {
  Rig rig({}, false);
  // The three are the added Q at 8, then O at 10 and Q at 12; without the table R has no source.
  EXPECT_EQ(rig.read(rig.q).size(), 3u);
}

TEST(SimilarCharactersRecognizerTest, CasesThatKeepTheSubRecognizersAnswer) {
  {
    Rig rig;
    rig.sub->script({});
    EXPECT_TRUE(rig.read(rig.q).empty()) << "no candidate";
    rig.sub->script({{'Z', 3.0}});
    EXPECT_EQ(rig.read(rig.q), rig.sub->answer.candidates) << "a top character without a list";
    // The set allows only O, so the zone still favours Q but Q may not be added.
    CharacterSet set(false);
    set.add({'O', 0});
    rig.recognizer->set_character_set(set);
    rig.sub->script({{'O', 10.0}});
    EXPECT_EQ(rig.read(rig.q), rig.sub->answer.candidates) << "Q outside the character set";
  }
  {
    // The nearest-prototype search over an empty list returns null, so this entry offers no
    // character.
    Rig rig({entry('Q', {})});
    EXPECT_EQ(rig.read(rig.q), rig.sub->answer.candidates) << "an entry without prototypes decides nothing";
  }
  {
    auto far = prototype_of(glyph(true), 'Q');
    // One differing cell now costs (1e8)^2 = 1e16, far beyond the bound. The test must read the O
    // image: Q would match its own prototype at distance 0 whatever the weights.
    for (double& w : far.weights_) w = 1e8;
    Rig rig({entry('Q', {far})});
    EXPECT_EQ(rig.read(rig.o), rig.sub->answer.candidates) << "every prototype beyond the bound";
  }
  {
    Rig rig;
    // This case is an error and does not keep the answer: a sub-recognizer result of the plain
    // kind makes the call throw a C string.
    rig.sub->plain_answer = true;
    EXPECT_THROW(rig.read(rig.q), const char*);
  }
}

TEST(SimilarCharactersRecognizerTest, TheFirstDifferingEntryDecides) {
  // Both entries hold the same picture, so each would match the image at distance 0. Only Q is
  // added, since its entry comes first in the list, and S never shows up.
  Rig rig({entry('Q', {prototype_of(glyph(true), 'Q')}), entry('S', {prototype_of(glyph(true), 'S')})}, false);
  const auto got = rig.read(rig.q);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], candidate('Q', 8.0));
  // 0.8 x 0 is still 0, so the added candidate cannot get ahead by distance. All three tie and
  // come out as A, O, Q, although the script gave O before A.
  rig.sub->script({{'O', 0.0}, {'A', 0.0}});
  EXPECT_EQ(rig.read(rig.q), (std::vector<ocr::CharacterCandidate>{candidate('A', 0.0), candidate('O', 0.0),
                                                                     candidate('Q', 0.0)}))
      << "a top distance of 0: the added candidate sorts among the equal ones by value";
}

// Reads in binary mode so that line ends are compared as written. A missing file gives an empty
// text and shows up as a mismatch in the caller.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SimilarCharactersRecognizerTest, DebugLogAndZoomedImage) {
  Rig rig({}, true, true);
  rig.read(rig.q);
  // The directory is named after the character index, which is 1 for the first character read.
  // Inside it, the entry's position in the confusion list, here 0, names the directory of the
  // zoomed image; the log prints the same pair as 1/0.
  const auto dir = rig.directory / "debug" / "1";
  // The log is compared in full while the recognizer is still alive, so its text must have reached
  // the disk by the time the read returns. The local best belongs to one entry; the last line is
  // the overall choice.
  EXPECT_EQ(file_text(dir / "features.txt"),
            "log of similar character recognizer\n\nsearching mapping for character : O\n"
            "printing zoomed image for character : Q (index = 1/0)\nlocal best value found : Q\n"
            "best value found : Q\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "0" / "zoomedImage.tiff"));
  EXPECT_EQ(rig.recognizer->current_char_index(), 1);
}

TEST(SimilarCharactersRecognizerTest, ResourcesCloneAndCharacterSet) {
  Rig rig;
  // The rig's constructor has already initialised the resources, and that must reach the extractor
  // and the sub-recognizer exactly once each.
  EXPECT_EQ(rig.extractor->inits, 1);
  EXPECT_EQ(rig.sub->loads, 1);
  ASSERT_NE(rig.recognizer->feature_tree(), nullptr);
  ASSERT_NE(rig.recognizer->same_proba(), nullptr);
  ASSERT_NE(rig.recognizer->similar_characters(), nullptr);
  common::RessourcesManager plain;
  const std::vector<std::u16string> dirs{rig.directory.u16string()};
  try {
    // The recognizer needs its own kind of manager to get at the confusion table, so a plain one
    // is refused with a C string, even though the directory holds all the files.
    rig.recognizer->load_ressources(dirs.begin(), dirs.end(), plain);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "can't cast ref to SimilarCharacterFBSCRRessourceManager");
  }
  // The sub-recognizer's default set holds only O. The recognizer extends it with the characters O
  // can be confused with; without that, Q would be missing from the set although the second look
  // can produce it.
  rig.sub->default_set = CharacterSet(false);
  rig.sub->default_set.add({'O', 0});
  const CharacterSet set = rig.recognizer->get_default_character_set();
  EXPECT_TRUE(set.test({'Q', 0})) << "the confusions of a character of the default set";
  auto clone = std::dynamic_pointer_cast<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer>(rig.recognizer->clone(true));
  ASSERT_NE(clone, nullptr);
  // Equal pointers show that the clone shares the loaded tables and does not read them again. The
  // result is not shared: it starts empty.
  EXPECT_EQ(clone->similar_characters(), rig.recognizer->similar_characters());
  EXPECT_EQ(clone->same_proba(), rig.recognizer->same_proba());
  EXPECT_TRUE(clone->result().candidates.empty());
  // The clone is used without a call to init_ressources, so everything it needs must have come
  // over with the copy.
  const auto* answer = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
      clone->recognise(rig.q, nullptr, nullptr, true, nullptr, nullptr));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->candidates.front(), candidate('Q', 8.0));
}

// Writes the same record under both versions and reads it back. The charset member exists only
// from version 2, so reading a version 1 record must leave the recognizer with all characters
// allowed.
TEST(SimilarCharactersRecognizerRecordTest, CharsetFromVersionTwo) {
  for (uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    resource_writer::XmlWriter w;
    w.begin_object("recognizer", version);
    w.write_path("feature_dico", "tree.xml");
    w.begin_vector("languages", 0);
    w.end_vector("languages");
    w.write_int("nb_alternates", 7);
    w.write_bool("print_debug_log", false);
    w.write_int("current_char_index", 4);
    w.write_path("debug_log_dir", "dbg");
    w.write_path("same_proba_file", "same.xml");
    // The extractor, and the sub-recognizer further down, are written with empty class names and
    // no body, so the record names no concrete class for them.
    w.begin_member("extractor");
    w.write_class_names("", "");
    w.end_member("extractor");
    w.write_path("confusing_table_file", "confusions.xml");
    w.begin_member("sub_single_char_recognizer");
    w.write_class_names("", "");
    w.end_member("sub_single_char_recognizer");
    // This set is limited to a and b and marked as not full, so all_characters must be false for
    // version 2.
    if (version >= 2) {
      w.begin_object("charset", 0);
      w.write_wstring("values", u"ab");
      w.write_bool("is_full", false);
      w.end_object("charset");
    }
    w.end_object("recognizer");
    common::FileReadBuffer buffer(w.bytes().data(), w.bytes().size());
    common::XmlReader reader(buffer);
    ocr::SimilarCharactersFeatureBasedSingleCharRecognizer r;
    reader.read_body("recognizer", r);
    EXPECT_EQ(r.current_char_index(), 4);
    EXPECT_EQ(r.charset().all_characters(), version < 2);
  }
}

}  // namespace
