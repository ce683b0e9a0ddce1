// The similar-characters recognizer's manager: the dictionary shared with
// the sub-recognizer's manager or read here once, the two tables read on
// their first request, and nothing stored after a failed read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/core/exceptions.h"
#include "recognizers/feature_based/fbscr_ressource_manager.h"
#include "recognizers/similar_characters/similar_character_fbscr_ressource_manager.h"
#include "tools/dictionary_writer/confusion_table_writer.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

using dictionary_writer::Form;

// Saves a new dictionary with the single model O and returns its path. Two files from this helper
// hold equal content, so the tests tell them apart by the pointer the manager returns, not by what
// is in the tree.
std::filesystem::path write_tree(const std::string& name) {
  const auto path = test_support::test_out_dir("recognizers_similar_characters") / name;
  tiny::Builder b;
  b.add({.code = 'O'});
  dictionary_writer::save(path, dictionary_writer::feature_tree_bytes(*b.finish(), Form::kBinary));
  return path;
}

// The one key gets an empty confusion list. That is enough for a lookup of the key to return a
// non-null list, so the key alone shows which file a table was read from.
std::filesystem::path write_table(const std::string& name, uint16_t key) {
  const auto path = test_support::test_out_dir("recognizers_similar_characters") / name;
  dictionary_writer::save(path, confusion_writer::table_bytes({{{key, 0}, {}}}, 1, Form::kBinary));
  return path;
}

TEST(SimilarCharacterFBSCRRessourceManagerTest, DictionaryFromTheSubRecognizersManagerRecordsNoPath) {
  auto sub = std::make_shared<ocr::FBSCRRessourceManager>(nullptr, nullptr);
  const auto p1 = write_tree("p1.bin");
  const auto p2 = write_tree("p2.bin");
  const auto shared = sub->get_feature_tree(p1);
  ocr::SimilarCharacterFBSCRRessourceManager manager(nullptr, sub);
  EXPECT_EQ(manager.get_class_name(), "SimilarCharacterFBSCRRessourceManager");
  EXPECT_EQ(manager.get_feature_tree(p1), shared);
  const auto own = manager.get_feature_tree(p2);  // no path was recorded: p2 is read here
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(manager.get_feature_tree(p2), own);
  // The refusal is a thrown C string, not a BasicException as for unreadable files. The order of
  // requests matters: p1 was accepted above only because no path had been recorded yet.
  EXPECT_THROW(manager.get_feature_tree(p1), const char*) << "p2 is now the one path";
}

TEST(SimilarCharacterFBSCRRessourceManagerTest, TablesAreReadOnTheirFirstRequestOnly) {
  ocr::SimilarCharacterFBSCRRessourceManager manager(nullptr, nullptr);
  const auto first = manager.get_similar_characters(write_table("t1.bin", 'a'));
  // The second file exists and has the key b, yet the lookup below still finds a: the second path
  // has no effect once a table is held.
  const auto second = manager.get_similar_characters(write_table("t2.bin", 'b'));
  EXPECT_EQ(first, second);
  EXPECT_NE(second->find_confusing_characters({'a', 0}), nullptr);
  const auto dir = test_support::test_out_dir("recognizers_similar_characters");
  dictionary_writer::save(dir / "same.bin", dictionary_writer::same_proba_bytes({{{'Q', 0}, {{'R', 0}}}}, 1, Form::kBinary));
  const auto same = manager.get_same_proba(dir / "same.bin");
  // This test never writes other.bin, so getting the same pointer back shows that the path is not
  // opened at all.
  EXPECT_EQ(manager.get_same_proba(dir / "other.bin"), same);
}

TEST(SimilarCharacterFBSCRRessourceManagerTest, AFailedReadStoresNothing) {
  ocr::SimilarCharacterFBSCRRessourceManager manager(nullptr, nullptr);
  const auto dir = test_support::test_out_dir("recognizers_similar_characters");
  // These bytes are too few even for the four-byte version that starts a table.
  dictionary_writer::save(dir / "broken.bin", "\x01\x00");
  EXPECT_THROW(manager.get_similar_characters(dir / "broken.bin"), common::BasicException);
  // The same manager must still be able to read after the failure. Had the failed read stored a
  // table, this request would return that one and the lookup of g would give null.
  EXPECT_NE(manager.get_similar_characters(write_table("good.bin", 'g'))->find_confusing_characters({'g', 0}), nullptr);
  EXPECT_THROW(manager.get_same_proba(dir / "broken.bin"), common::BasicException);
  EXPECT_THROW(manager.get_feature_tree(dir / "broken.bin"), common::BasicException);
  // Had broken.bin been recorded as the dictionary path, this different path would throw, as it
  // does in the first test.
  EXPECT_NE(manager.get_feature_tree(write_tree("tree.bin")), nullptr) << "the failed path was not recorded";
}

}  // namespace
