// Reading speed of the two resource forms: a result of many blobs (the
// largest records of the result classes) read from memory.
#include <benchmark/benchmark.h>

#include "serialization/binary_reader.h"
#include "serialization/result_records.h"
#include "serialization/xml_reader.h"
#include "tools/resource_writer/resource_writer.h"
#include "tools/resource_writer/result_writer.h"

namespace {

// A synthetic result is built in memory, serialised once by the writer of one form, and parsed
// back from those bytes in the timed loop. Its blobs form a single chain through next_blob, from
// the word's first_blob at index 0 to -1 on the last, so the count should be at least 1. Writer
// and Reader must belong to the same form, and both sides must name the body alike.
ocr::BasicOCRResult page_of(int blobs) {
  ocr::BasicOCRResult r;
  ocr::BasicLine line;
  line.first_word = 0;
  r.lines().add(line);
  ocr::BasicWord word;
  word.first_blob = 0;
  r.words().add(word);
  for (int i = 0; i < blobs; ++i) {
    ocr::BasicBlob b;
    // Values cycle through 2000 characters from U+4E00, so 20000 blobs use each one ten times.
    b.value = std::u16string(1, static_cast<char16_t>(0x4E00 + i % 2000));
    b.next_blob = i + 1 < blobs ? i + 1 : -1;
    b.coordinates = Box{10.0 * i + 9, 40, 10.0 * i, 10};
    b.local_proba = 0.5;
    r.blobs().add(b);
  }
  r.zones().add(ocr::BasicZone(-1, 0, -1, Box{}, 2, 0));
  r.set_first_zone(0);
  return r;
}

template <class Writer, class Reader>
void read_result(benchmark::State& state) {
  Writer w;
  resource_writer::write_result_body(w, "result", page_of(static_cast<int>(state.range(0))));
  const std::string bytes = w.bytes();
  for (auto _ : state) {
    // Buffer, reader and result are made anew so that each pass parses from the first byte into an
    // empty result.
    common::FileReadBuffer buffer(bytes.data(), bytes.size());
    Reader reader(buffer);
    ocr::BasicOCRResult result;
    reader.read_body("result", result);
    benchmark::DoNotOptimize(result.blobs().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["blobs/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                 benchmark::Counter::kIsRate);
}

void BM_ReadResultBinary(benchmark::State& state) {
  read_result<resource_writer::BinaryWriter, common::BinaryReader>(state);
}
void BM_ReadResultXml(benchmark::State& state) { read_result<resource_writer::XmlWriter, common::XmlReader>(state); }

BENCHMARK(BM_ReadResultBinary)->Arg(1000)->Arg(20000);
BENCHMARK(BM_ReadResultXml)->Arg(1000)->Arg(20000);

}  // namespace
