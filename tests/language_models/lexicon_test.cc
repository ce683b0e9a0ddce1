// ocr::Lexicon: lookups (shared buckets, the empty word, an empty list), a
// binary file made by hand, both forms round-trip, and the refused files.
#include <gtest/gtest.h>

#include "foundation/text/utf8.h"
#include "language_models/lexicon/lexicon.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"
#include "tests/language_models/data_files.h"
#include "tools/language_data/language_data_writers.h"

namespace language_models_test {
namespace {

using language_data::fill_table;

// fill_table spreads the words over the given number of buckets, so each test chooses how much
// they collide.
ocr::Lexicon lexicon_of(std::vector<std::u16string> words, int32_t buckets) {
  ocr::Lexicon lexicon;
  fill_table(lexicon.wordsMap_, std::move(words), buckets);
  return lexicon;
}

TEST(LexiconLookup, WordsAsTable) {
  // One bucket: every word shares it, so each is found whatever comes first.
  const ocr::Lexicon shared = lexicon_of({u"학교", u"학교에", u"", u"서울"}, 1);
  // The empty word is left out here, so looking it up gives true in shared and false in spread: it
  // is found only where it was stored.
  const ocr::Lexicon spread = lexicon_of({u"학교", u"학교에", u"서울"}, 7);
  struct Case {
    const ocr::Lexicon* lexicon;
    std::u16string word;
    bool expected;
  };
  const ocr::Lexicon empty;
  // With zero buckets there is none to pick for a word, and the lookup must still answer false.
  const ocr::Lexicon no_words = lexicon_of({}, 0);
  // 학 is a prefix of 학교, and 학교에서 extends 학교에. In a single bucket only a comparison of the whole
  // word, length included, tells them apart.
  const Case cases[] = {
      {&shared, u"학교", true},   {&shared, u"학교에", true}, {&shared, u"서울", true},
      {&shared, u"", true},       {&shared, u"학", false},    {&shared, u"학교에서", false},
      {&spread, u"학교에", true}, {&spread, u"서울", true},   {&spread, u"", false},
      {&empty, u"", false},       {&empty, u"학교", false},   {&no_words, u"서울", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lexicon->contains(c.word), c.expected) << common::encode_utf8(c.word);
  }
}

TEST(LexiconLookup, BucketHashIsDjb2) {
  EXPECT_EQ(ocr::LexiconTraits::hash(u""), 5381u);
  // Each unit multiplies the hash by 33 and is then added: 5381 * 33 + 97 = 177670.
  EXPECT_EQ(ocr::LexiconTraits::hash(u"a"), 5381u * 33 + 'a');
  // Unsigned 32-bit wrap-around.
  uint32_t h = 5381;
  // With this unit the running value passes 2^32 at the fourth step, so 40 units wrap many times.
  // A hash kept in a wider type would give another value.
  const std::u16string long_word(40, 0xD7A3);
  for (char16_t u : long_word) h = h * 33 + u;
  EXPECT_EQ(ocr::LexiconTraits::hash(long_word), h);
}

class LexiconFiles : public DataFileTest {};

TEST_F(LexiconFiles, BinaryLayoutByHand) {
  Bytes file;
  file.u32(3).u32(5).u32(1).u32(2);  // versions (ignored), one bucket, two words
  // A word is a 16-bit count of UTF-16 units followed by those units, so the empty word is just a
  // zero count.
  file.u16(2).u16(0xD559).u16(0xAD50);  // 학교
  file.u16(0);                          // the empty word
  ocr::Lexicon lexicon;
  lexicon.load(write("hand.bin", file.data));
  EXPECT_TRUE(lexicon.contains(u"학교"));
  EXPECT_TRUE(lexicon.contains(u""));
  EXPECT_FALSE(lexicon.contains(u"학"));
}

TEST_F(LexiconFiles, BothFormsRoundTrip) {
  // The word with < and & needs escaping in the XML form, and the empty word must survive as an
  // entry of its own.
  const ocr::Lexicon written = lexicon_of({u"학교", u"서울", u"a<b&c", u"사랑해요", u""}, 3);
  for (const bool binary : {true, false}) {
    std::string bytes;
    if (binary) {
      language_data::BinaryWriter w;
      language_data::write_lexicon(w, written);
      bytes = w.bytes();
    } else {
      language_data::XmlWriter w;
      language_data::write_lexicon(w, written);
      bytes = rename_elements(w.bytes());  // names are not read
    }
    ocr::Lexicon read;
    read.load(write(binary ? "words.bin" : "words.xml", bytes));
    // Values are compared in order, and the bucket count with them, because a lookup depends on
    // both.
    EXPECT_EQ(read.wordsMap_.values, written.wordsMap_.values);
    EXPECT_EQ(read.wordsMap_.sizePointersArray_, 3);
    for (const auto& word : written.wordsMap_.values) EXPECT_TRUE(read.contains(word));
    EXPECT_FALSE(read.contains(u"학"));
  }
}

TEST_F(LexiconFiles, RefusedFilesAsTable) {
  struct Case {
    const char* name;
    std::string file;
    int code;
    const char* text_part;
  };
  const auto words = [](uint32_t buckets, uint32_t count) {
    Bytes b;
    b.u32(0).u32(0).u32(buckets).u32(count);
    return b;
  };
  // -15000 refuses the extension, whose case matters, and -15002 the content. Counts and lengths
  // promise more than the file holds: long_word.bin announces 500 units and has one. truncated.bin
  // keeps 14 of the 16 header bytes, so it ends inside the word count. In utf8.xml, C3 opens a
  // two-byte sequence that the following < cannot complete.
  const Case cases[] = {
      {"capitals.XML", "h\nh\nh\n<a><b><n>1</n><v><size_vect>0</size_vect></v></b></a>", -15000,
       " extention .XML is not supported, supported extensions are 'bin' and 'xml'"},
      {"words.txt", "", -15000, "is not supported"},
      {"huge_count.bin", words(1, 0x7FFFFFFF).u16(1).u16('a').data, -15002, "could not be read because of error"},
      {"long_word.bin", words(1, 1).u16(500).u16('a').data, -15002, "could not be read because of error"},
      {"no_buckets.bin", words(0, 1).u16(1).u16('a').data, -15002, "no bucket"},
      {"huge_buckets.bin", words(0x40000000, 1).u16(1).u16('a').data, -15002, "buckets for 1 records"},
      {"truncated.bin", words(1, 1).data.substr(0, 14), -15002, "could not be read because of error"},
      {"utf8.xml", "h\nh\nh\n<a><b><n>1</n><v><size_vect>1</size_vect><item>\xC3</item></v></b></a>", -15002,
       "does not fit with utf8 norm"},
      {"count.xml", "h\nh\nh\n<a><b><n>1</n><v><size_vect>-1</size_vect></v></b></a>", -15002,
       "could not be read because of error"},
  };
  for (const Case& c : cases) {
    const fs::path path = write(c.name, c.file);
    const Failure f = failure_of([&] {
      ocr::Lexicon lexicon;
      lexicon.load(path);
    });
    ASSERT_TRUE(f.thrown) << c.name;
    EXPECT_EQ(f.code, c.code) << c.name;
    EXPECT_NE(f.text.find(c.text_part), std::string::npos) << c.name << ": " << f.text;
  }
  // The extension is a supported one, so only the absence of the file can cause this failure,
  // which has a code of its own.
  const Failure missing = failure_of([&] {
    ocr::Lexicon lexicon;
    lexicon.load(dir_ / "missing.xml");
  });
  EXPECT_EQ(missing.code, -15001);
  EXPECT_EQ(missing.text, "file : " + (dir_ / "missing.xml").string() + " not found");
}

TEST(LexiconTruncation, EveryPrefixIsRefused) {
  const ocr::Lexicon written = lexicon_of({u"학교", u"서울", u"x"}, 2);
  language_data::BinaryWriter bin;
  language_data::write_lexicon(bin, written);
  language_data::XmlWriter xml;
  language_data::write_lexicon(xml, written);
  std::string xml_text = xml.bytes();
  // A prefix that lacked only trailing newlines would still hold the whole document and could be
  // read, so they are removed before the prefixes are cut.
  xml_text.erase(xml_text.find_last_not_of('\n') + 1);
  // Tells whether reading threw one of the three expected kinds of error. Any other exception
  // escapes and fails the test, and a normal return counts as acceptance.
  const auto refused = [](auto& reader) {
    try {
      ocr::Lexicon lexicon;
      reader.read_body("korean_word", lexicon);
    } catch (const std::string&) {
      return true;
    } catch (const char*) {
      return true;
    } catch (const common::BasicException&) {
      return true;
    }
    return false;
  };
  // The loop starts with empty input and stops one byte short of the full size, since the complete
  // data is valid.
  for (size_t size = 0; size < bin.bytes().size(); ++size) {
    common::FileReadBuffer buffer(bin.bytes().data(), size);
    common::BinaryReader reader(buffer);
    EXPECT_TRUE(refused(reader)) << "binary prefix of " << size;
  }
  for (size_t size = 0; size < xml_text.size(); ++size) {
    common::FileReadBuffer buffer(xml_text.data(), size);
    bool ok = true;
    // A short prefix can already make the XmlReader constructor throw, before refused is called.
    // ok then keeps its initial true, which counts as a refusal.
    try {
      common::XmlReader reader(buffer);
      ok = refused(reader);
    } catch (const std::string&) {
    }
    EXPECT_TRUE(ok) << "XML prefix of " << size;
  }
}

}  // namespace
}  // namespace language_models_test
