// The clustering recognizer's manager: one dictionary, read once, stored
// only once read, and a second path refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/exceptions.h"
#include "recognizers/clustering/scrwc_ressource_manager.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"
#include "tests/test_out_dir.h"

namespace {

// Asks the manager for dictionaries by path and checks which object, null or exception comes back.
// The helper writes a fresh tiny dictionary under the given name, so a test can use several paths
// with equal contents. The first path read successfully binds the manager: later requests for it
// return the same object, and requests for another path throw.
std::filesystem::path write_tiny(const std::string& name) {
  const auto path = test_support::test_out_dir("recognizers_clustering") / name;
  dictionary_writer::save(path, clustered_writer::dictionary_bytes(*tiny_clustered::dictionary(),
                                                                   dictionary_writer::Form::kBinary));
  return path;
}

TEST(SCRWCRessourceManagerTest, SamePathSameDictionaryReadOnce) {
  ocr::SCRWCRessourceManager manager(nullptr, nullptr);
  EXPECT_EQ(manager.get_class_name(), "SCRWCRessourceManager");
  const auto path = write_tiny("one.bin");
  const auto first = manager.get_feature_tree(path);
  ASSERT_NE(first, nullptr);
  // With the file gone, a second read would fail, so the next request can succeed only from what
  // the manager holds.
  std::filesystem::remove(path);  // not read again
  EXPECT_EQ(manager.get_feature_tree(path), first);
  // Paths compare element by element: a trailing separator on the folder
  // does not make another path.
  EXPECT_EQ(manager.get_feature_tree(std::filesystem::path(path.parent_path().string() + "/") / "one.bin"), first);
}

TEST(SCRWCRessourceManagerTest, ASecondPathIsRefusedAndTheFirstStays) {
  ocr::SCRWCRessourceManager manager(nullptr, nullptr);
  const auto p1 = write_tiny("p1.bin");
  const auto p2 = write_tiny("p2.bin");
  const auto first = manager.get_feature_tree(p1);
  try {
    manager.get_feature_tree(p2);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "problem: two different feature trees are loaded simultaneously.");
  }
  // The refused request must not have replaced the stored dictionary.
  EXPECT_EQ(manager.get_feature_tree(p1), first);
}

TEST(SCRWCRessourceManagerTest, AFailedReadLeavesNothingBehind) {
  ocr::SCRWCRessourceManager manager(nullptr, nullptr);
  const auto dir = test_support::test_out_dir("recognizers_clustering");
  try {
    manager.get_feature_tree(dir / "absent.bin");
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15001);
  }
  const auto good = write_tiny("good.bin");
  EXPECT_NE(manager.get_feature_tree(good), nullptr) << "the failed path was not stored";
  // The empty path is compared like any other once a path is stored, so it counts as a second one.
  EXPECT_THROW(manager.get_feature_tree(std::filesystem::path()), const char*) << "now a path is stored";
}

TEST(SCRWCRessourceManagerTest, EmptyPathWhileNothingIsStoredReadsNothing) {
  ocr::SCRWCRessourceManager manager(nullptr, nullptr);
  // Nothing is stored yet, so the empty path gives null and isn't remembered, which leaves the
  // manager open to the real path that follows.
  EXPECT_EQ(manager.get_feature_tree(std::filesystem::path()), nullptr);
  EXPECT_NE(manager.get_feature_tree(write_tiny("later.bin")), nullptr);
}

TEST(SCRWCRessourceManagerTest, ConcurrentRequestsShareOneRead) {
  ocr::SCRWCRessourceManager manager(nullptr, nullptr);
  const auto path = write_tiny("shared.bin");
  std::vector<std::shared_ptr<ocr::FeatureTreeWithClustering>> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Each thread writes its
    // own slot, so the vector needs no lock.
    threads.emplace_back([&, i] { got[i] = manager.get_feature_tree(path); });
  }
  // The slots may be read only after all threads have finished.
  for (auto& t : threads) t.join();
  for (const auto& tree : got) EXPECT_EQ(tree, got[0]);
  // Four null pointers would pass the comparison above, so one is checked to be a dictionary.
  EXPECT_NE(got[0], nullptr);
}

}  // namespace
