// libFuzzer target: the bigram and lexicon data files read from memory as
// their loaders read them. The first byte picks the form (bit 0: XML) and the
// class (bit 1: lexicon); the rest is the file. After a read that succeeds,
// a few lookups run over the tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/exceptions.h"
#include "language_models/bigrams/bigrams.h"
#include "language_models/lexicon/lexicon.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"

namespace {

template <class Reader>
void read_one(Reader& reader, bool lexicon) {
  if (lexicon) {
    ocr::Lexicon words;
    reader.read_body("korean_word", words);
    for (const std::u16string& word : words.wordsMap_.values) {
      if (!words.contains(word)) __builtin_trap();
    }
    words.contains(u"\uD55C\uAD6D");
    return;
  }
  ocr::Bigrams bigrams;
  reader.read_body("bigrams", bigrams);
  for (const common::MonogramRecord& record : bigrams.monogramsMap_.values) {
    bigrams.bigram_probability(record.first, u'A', 2);
    bigrams.bigram_probability(0xFE35, record.first, 1);
  }
  common::MonogramList list;
  bigrams.get_monograms(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int selector = data[0];
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    if (selector & 1) {
      common::XmlReader reader(buffer);
      read_one(reader, (selector & 2) != 0);
    } else {
      common::BinaryReader reader(buffer);
      read_one(reader, (selector & 2) != 0);
    }
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}
