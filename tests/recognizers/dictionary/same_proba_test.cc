// The same-probability table: lookups, the set extension, and the files it
// refuses (with an empty table left behind).
#include "recognizers/dictionary/same_proba.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/core/exceptions.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

using dictionary_writer::Form;
using ocr::SameProba;
using ocr::SameProbaEntry;

const common::ExtendedUnicode kA{'A', 0}, kRotatedA{'A', 1}, kB{'B', 0}, kC{'C', 0}, kE{'E', 0};

// Tests run in parallel processes: each test has its own file names.
std::filesystem::path temp_file(const std::string& name) {
  // GoogleTest returns null here when no test is running, so this helper can only be called from
  // within a test body.
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::filesystem::path(testing::TempDir()) / ("same_proba_" + test + "_" + name);
}

// Loads bytes saved under the extension; returns the code (0: loaded).
int load(SameProba& table, const std::string& bytes, const std::string& extension, std::string* message = nullptr) {
  // The extension ends up in the file name because the table's loader is only given a path.
  const auto path = temp_file("table" + extension);
  dictionary_writer::save(path, bytes);
  try {
    table.load(path);
  } catch (const common::BasicException& e) {
    if (message != nullptr) *message = e.message();
    return e.code();
  }
  return 0;
}

// The three entries cover a list that contains its own key, a rotated key that must stay apart
// from the unrotated 'A', and a key with no companions.
std::vector<SameProbaEntry> sample_entries() {
  return {{kA, {kA, kB}}, {kRotatedA, {kC}}, {kE, {}}};
}

TEST(SameProbaTest, LookupsInBothForms) {
  for (Form form : {Form::kBinary, Form::kXml}) {
    SameProba table;
    ASSERT_EQ(load(table, dictionary_writer::same_proba_bytes(sample_entries(), 7, form), form == Form::kXml ? ".xml" : ".bin"), 0);
    ASSERT_NE(table.find(kA), nullptr);
    EXPECT_EQ(*table.find(kA), (std::vector<common::ExtendedUnicode>{kA, kB}));
    EXPECT_EQ(*table.find(kRotatedA), (std::vector<common::ExtendedUnicode>{kC}));
    ASSERT_NE(table.find(kE), nullptr);  // an empty list is not "no entry"
    EXPECT_TRUE(table.find(kE)->empty());
    EXPECT_EQ(table.find(kB), nullptr);
    // 'B' appears only inside the list of 'A', never as a key, so neither of its forms has an
    // entry.
    EXPECT_EQ(table.find({'B', 1}), nullptr);
  }
}

TEST(SameProbaTest, EmptyTablesAnswerNothing) {
  SameProba fresh;
  EXPECT_EQ(fresh.find(kA), nullptr);
  const CharacterSet some = [] {
    CharacterSet s(false);
    s.add(kA);
    return s;
  }();
  EXPECT_EQ(fresh.extend_character_set(some), some);
  SameProba none;
  // No buckets is accepted as long as there are no entries either; the same count with entries is
  // refused in the malformed cases below.
  ASSERT_EQ(load(none, dictionary_writer::same_proba_bytes({}, 0, Form::kBinary), ".bin"), 0);
  EXPECT_EQ(none.find(kA), nullptr);
}

TEST(SameProbaTest, ExtendsASetByTheListsOfItsKeys) {
  SameProba table;
  ASSERT_EQ(load(table, dictionary_writer::same_proba_bytes(sample_entries(), 3, Form::kBinary), ".bin"), 0);
  CharacterSet set(false);
  set.add(kA);
  const CharacterSet extended = table.extend_character_set(set);
  EXPECT_TRUE(extended.test(kB));
  EXPECT_FALSE(extended.test(kC));  // the rotated key is not in the set
  // A full set must come back still full, whatever the lists hold.
  const CharacterSet all = table.extend_character_set(CharacterSet(true));
  EXPECT_TRUE(all.all_characters());
}

TEST(SameProbaTest, SplitBucketsAreRegroupedSoEveryEntryIsFound) {
  // With 2 buckets, 'A' (hash 130) and 'C' (134) fall in bucket 0 and the
  // rotated 'A' (131), stored between them, in bucket 1.
  const common::ExtendedUnicode odd{'A', 1};
  SameProba table;
  ASSERT_EQ(load(table, dictionary_writer::same_proba_bytes({{kA, {kB}}, {odd, {kC}}, {kC, {kE}}}, 2, Form::kBinary), ".bin"), 0);
  // The hash is twice the code plus the rotation: 65 * 2 = 130 for 'A', 131 once rotated, 67 * 2 =
  // 134 for 'C'. A lookup that stopped at the end of the first run of bucket 0 would find 'A' and
  // miss 'C'.
  ASSERT_NE(table.find(kA), nullptr);
  ASSERT_NE(table.find(kC), nullptr);
  EXPECT_EQ(*table.find(kC), (std::vector<common::ExtendedUnicode>{kE}));
}

TEST(SameProbaTest, VersionsAndFileRefusals) {
  SameProba v2;
  // Version 2 still loads and answers; version 1 is refused.
  EXPECT_EQ(load(v2, dictionary_writer::same_proba_bytes(sample_entries(), 3, Form::kBinary, 2), ".bin"), 0);
  EXPECT_NE(v2.find(kA), nullptr);
  SameProba v1;
  std::string message;
  EXPECT_EQ(load(v1, dictionary_writer::same_proba_bytes(sample_entries(), 3, Form::kBinary, 1), ".bin", &message),
            -15002);
  EXPECT_EQ(message, "The file " + temp_file("table.bin").string() +
                         " could not be read because of error : Same proba file version lower than 3 is not manage "
                         "anymore. Please recompile sameProba resources.");
  SameProba table;
  EXPECT_EQ(load(table, "x", ".XML"), -15000);
  EXPECT_THROW(table.load(temp_file("missing.xml")), common::BasicException);
  // This block alone would pass if nothing were thrown. The EXPECT_THROW before it proves the
  // throw, and this one checks the code.
  try {
    table.load(temp_file("missing.xml"));
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15001);
  }
}

TEST(SameProbaTest, MalformedTablesLeaveTheTableEmpty) {
  // The good bytes are loaded first in each round, so an empty table afterwards shows that the
  // failed load cleared the old entries.
  const std::string good = dictionary_writer::same_proba_bytes(sample_entries(), 3, Form::kBinary);
  std::vector<std::string> bad{
      dictionary_writer::same_proba_bytes(sample_entries(), 0, Form::kBinary),           // entries, no bucket
      dictionary_writer::same_proba_bytes(sample_entries(), -4, Form::kBinary),          // negative count
      dictionary_writer::same_proba_bytes(sample_entries(), 0x7FFFFFFF, Form::kBinary),  // absurd bucket count
  };
  // With a single bucket all 32768 entries land in it, one more than the limit of 32767.
  std::vector<SameProbaEntry> crowded(32768, SameProbaEntry{kA, {}});
  bad.push_back(dictionary_writer::same_proba_bytes(crowded, 1, Form::kBinary));  // one bucket over 32767
  // Tries each strict prefix, from no bytes at all to one byte short, so a cut at any point must
  // be refused.
  for (size_t n = 0; n < good.size(); ++n) bad.push_back(good.substr(0, n));
  for (const std::string& bytes : bad) {
    SameProba table;
    ASSERT_EQ(load(table, good, ".bin"), 0);
    EXPECT_EQ(load(table, bytes, ".bin"), -15002) << bytes.size();
    EXPECT_EQ(table.find(kA), nullptr);
    // A null lookup could also come from leftover entries that cannot be reached, so the storage
    // itself is checked too.
    EXPECT_TRUE(table.same_proba_table.empty());
  }
}

}  // namespace
