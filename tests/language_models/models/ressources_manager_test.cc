// The decision engine's resources manager: one object per data file path,
// shared by every requester, nothing kept for a file that failed to read,
// and the bigram and typographical models taking their data through it.
#include "language_models/resources/decision_engine_ressources_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/exceptions.h"
#include "foundation/text/utf8.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/bigrams/bigrams.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/lexicon/lexicon.h"
#include "language_models/model/language_model.h"
#include "language_models/typographical/typographical_model.h"
#include "tests/language_models/font_metrics/test_fonts.h"
#include "tests/test_out_dir.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/language_data/language_data_writers.h"
#include "tools/resource_writer/resource_writer.h"

namespace language_models_test {
namespace {

namespace fs = std::filesystem;
using ocr::DecisionEngineRessourcesManager;

// The smallest table that answers for the pair a, b. Callers pass 0.5 or 0.25 for ab, which a
// float holds exactly, so the tests can compare probabilities with plain equality.
ocr::Bigrams small_bigrams(bool skip, float ab) {
  ocr::Bigrams b;
  b.skipSpaces_ = skip;
  language_data::fill_table(b.monogramsMap_, {{u'a', 0.1f}, {u'b', 0.2f}}, 2);
  language_data::fill_table(b.bigramsMap_, {{{u'a', u'b'}, ab}}, 1);
  return b;
}

// Returns 0 when the load succeeds. Just BasicException is caught, so a failure thrown as a string
// passes through and needs EXPECT_THROW instead.
int code_of(const std::function<void()>& load) {
  try {
    load();
  } catch (const common::BasicException& e) {
    return e.code();
  }
  return 0;
}

class RessourcesManagerTest : public ::testing::Test {
 protected:
  // The directory can still hold files from an earlier run, so a test that needs a file to be
  // absent must remove it first.
  void SetUp() override { dir_ = test_support::test_out_dir("language_models_models_test"); }

  fs::path write_bigrams(const std::string& name, const ocr::Bigrams& b) {
    resource_writer::BinaryWriter w;
    language_data::write_bigrams(w, b, 2);
    return write(name, w.bytes());
  }
  fs::path write_lexicon(const std::string& name, const std::vector<std::u16string>& words) {
    ocr::Lexicon lexicon;
    std::vector<std::u16string> records = words;
    language_data::fill_table(lexicon.wordsMap_, records, 3);
    resource_writer::BinaryWriter w;
    language_data::write_lexicon(w, lexicon);
    return write(name, w.bytes());
  }
  // One font with two glyphs, which is why the loaded metrics are expected to hold one
  // description.
  fs::path write_metrics(const std::string& name) {
    const auto metrics = font_metrics_test::metrics_of({font_metrics_test::square_font(u"Square", u"ab")});
    return write(name, font_metrics_tool::font_metrics_binary(metrics));
  }
  // Opening truncates, so writing a name again replaces the file's content at the same path. The
  // stream is a temporary that closes at the end of its statement, so the file is complete before
  // the path is returned.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The fixture is built anew for each test, so objects loaded in one test are not seen by the
  // next. The six member managers are null because loading data files here does not need them.
  DecisionEngineRessourcesManager manager_{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  fs::path dir_;
};

TEST_F(RessourcesManagerTest, OneObjectPerPath) {
  const fs::path first = write_bigrams("first.bin", small_bigrams(true, 0.5f));
  const fs::path second = write_bigrams("second.bin", small_bigrams(false, 0.25f));
  const auto a = manager_.get_bigrams(first);
  // Comparing shared pointers compares addresses, so this asks for the very same object and not
  // for an equal table.
  EXPECT_EQ(manager_.get_bigrams(first), a);
  const auto b = manager_.get_bigrams(second);
  EXPECT_NE(b, a);
  EXPECT_TRUE(a->skipSpaces_);
  EXPECT_FALSE(b->skipSpaces_);
  EXPECT_EQ(b->bigram_probability(u'a', u'b', 2), 0.25f);

  // The lexicon and the font metrics go through the same check as the bigrams, as each kind of
  // data has its own getter.
  const fs::path words = write_lexicon("words.bin", {u"\uAC00\uB098"});
  const auto lexicon = manager_.get_lexicon(words);
  EXPECT_TRUE(lexicon->contains(u"\uAC00\uB098"));
  EXPECT_EQ(manager_.get_lexicon(words), lexicon);

  const fs::path metrics = write_metrics("metrics.bin");
  const auto fonts = manager_.get_font_metrics(metrics);
  ASSERT_EQ(fonts->font_descriptions.size(), 1u);
  EXPECT_EQ(manager_.get_font_metrics(metrics), fonts);
}

TEST_F(RessourcesManagerTest, AFailedReadLeavesNothingBehind) {
  const fs::path missing = dir_ / "missing.bin";
  // The end of this test writes a file of this name. Without the removal a second run would find
  // it and the first request would succeed. Removing a file that does not exist is not an error.
  fs::remove(missing);  // left by an earlier run
  EXPECT_EQ(code_of([&] { manager_.get_lexicon(missing); }), -15001);
  // Asked again, the file is looked for again rather than an empty list
  // handed out.
  EXPECT_EQ(code_of([&] { manager_.get_lexicon(missing); }), -15001);
  // The same path now exists, and the same manager must load it although it has refused it twice.
  write_lexicon("missing.bin", {u"\uAC00"});
  EXPECT_TRUE(manager_.get_lexicon(missing)->contains(u"\uAC00"));

  // A truncated table: refused each time until the file is whole.
  resource_writer::BinaryWriter w;
  // The bytes are kept in w so that the first half can be written now and the whole table later
  // under the same name.
  language_data::write_bigrams(w, small_bigrams(true, 0.5f), 2);
  const fs::path cut = write("cut.bin", w.bytes().substr(0, w.bytes().size() / 2));
  // A file that exists but ends too early gives -15002, distinct from the -15001 of a file that is
  // not there.
  EXPECT_EQ(code_of([&] { manager_.get_bigrams(cut); }), -15002);
  EXPECT_EQ(code_of([&] { manager_.get_bigrams(cut); }), -15002);
  write("cut.bin", w.bytes());
  EXPECT_EQ(manager_.get_bigrams(cut)->bigram_probability(u'a', u'b', 2), 0.5f);

  // This test does not create fonts.txt, yet the code expected is -15000 and not the -15001 given
  // for missing.bin.
  EXPECT_EQ(code_of([&] { manager_.get_font_metrics(dir_ / "fonts.txt"); }), -15000);
}

TEST_F(RessourcesManagerTest, ConcurrentRequestsShareOneObject) {
  const fs::path path = write_bigrams("shared.bin", small_bigrams(true, 0.5f));
  // Sized before the threads start, so each thread assigns its own element and the vector never
  // reallocates. The results need no lock of their own.
  std::vector<std::shared_ptr<ocr::Bigrams>> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] { got[i] = manager_.get_bigrams(path); });
  }
  // All threads must be joined before the results are read, and a thread still joinable when
  // destroyed would end the program.
  for (auto& t : threads) t.join();
  for (const auto& table : got) EXPECT_EQ(table, got[0]);
}

TEST_F(RessourcesManagerTest, CarriesTheMembersManagers) {
  std::vector<std::shared_ptr<common::RessourcesManager>> members;
  for (int i = 0; i < 6; ++i) members.push_back(std::make_shared<common::RessourcesManager>());
  // The managers passed are distinct objects, so two getters that were swapped would be noticed.
  // The last argument is null and must come back as null.
  DecisionEngineRessourcesManager manager(members[0], members[1], members[2], members[3], members[4], nullptr);
  EXPECT_EQ(manager.recognizer_manager(), members[0]);
  EXPECT_EQ(manager.latin_recognizer_manager(), members[1]);
  EXPECT_EQ(manager.latin_recognizer_with_decision_manager(), members[2]);
  EXPECT_EQ(manager.other_engine_manager(), members[3]);
  EXPECT_EQ(manager.recovery_engine_manager(), members[4]);
  EXPECT_EQ(manager.segmentor_manager(), nullptr);
  EXPECT_EQ(manager.get_class_name(), "DecisionEngineRessourcesManager");
}

TEST_F(RessourcesManagerTest, ModelsTakeTheirDataFromTheSearchPath) {
  write_bigrams("zh.bin", small_bigrams(false, 0.5f));
  write_bigrams("ja.bin", small_bigrams(true, 0.25f));
  write_metrics("fonts.bin");
  // The first directory does not exist, so the files are found only if the search goes on to the
  // second one.
  const ocr::SearchDirectories directories{u"/nonexistent", common::decode_utf8(dir_.string())};

  auto zh = std::make_shared<ocr::BigramModel>();
  zh->bigram_file_name = "zh.bin";
  auto ja = std::make_shared<ocr::BigramModel>();
  ja->bigram_file_name = "ja.bin";
  // The adapters are built on the same model objects the test holds, so what set_ressources stores
  // can be read through zh and ja.
  ocr::LanguageModelImpl<ocr::BigramModel> zh_adapter(zh), ja_adapter(ja);
  zh_adapter.set_ressources(directories.cbegin(), directories.cend(), manager_);
  ja_adapter.set_ressources(directories.cbegin(), directories.cend(), manager_);
  // Each model gets the table of its own file and its skip-spaces setting.
  EXPECT_NE(zh->bigram_table, ja->bigram_table);
  EXPECT_FALSE(zh->skip_spaces_bigrams);
  EXPECT_TRUE(ja->skip_spaces_bigrams);
  // The table must be the manager's own object for the full path. A model that read the file by
  // itself would hold an equal table at another address.
  EXPECT_EQ(zh->bigram_table, manager_.get_bigrams(dir_ / "zh.bin"));

  auto typographical = std::make_shared<ocr::TypographicalModel>();
  typographical->font_metrics_file = "fonts.bin";
  ocr::LanguageModelImpl<ocr::TypographicalModel> typo_adapter(typographical);
  typo_adapter.set_ressources(directories.cbegin(), directories.cend(), manager_);
  // The typographical model resolves its metrics file in the same way, from a bare name to the
  // manager's shared object.
  EXPECT_EQ(typographical->font_metrics, manager_.get_font_metrics(dir_ / "fonts.bin"));

  // A file in none of the directories: the search's error, the old table kept.
  zh->bigram_file_name = "nowhere.bin";
  // Copied before the failing call, so that the check afterwards can tell an untouched table from
  // one that was reset or replaced.
  const auto kept = zh->bigram_table;
  EXPECT_THROW(zh_adapter.set_ressources(directories.cbegin(), directories.cend(), manager_), std::string);
  EXPECT_EQ(zh->bigram_table, kept);
}

}  // namespace
}  // namespace language_models_test
