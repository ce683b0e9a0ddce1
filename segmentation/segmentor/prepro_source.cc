// The process-wide source of the preprocessing table.
#include "segmentation/segmentor/prepro_source.h"

#include <atomic>

namespace ocr_asian {
namespace {

std::atomic<PreproTableSource> g_source{nullptr};

}  // namespace

void set_prepro_table_source(PreproTableSource source) { g_source.store(source); }

const common::PreproFunctions* prepro_table_from_source() {
  const PreproTableSource source = g_source.load();
  return source == nullptr ? nullptr : source();
}

}  // namespace ocr_asian
