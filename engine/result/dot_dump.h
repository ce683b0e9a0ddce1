// GraphViz dump of any ocr::OCRResult: one node per page, text zone, line,
// word and blob, with edges for the first child, the next sibling and the
// alternates, and labels with each element's text, probabilities, box and
// pixel count. Only the first graphic zone and the first table of a page get
// a node of their own.
//
// Nodes are numbered from 1 in the order of a depth-first walk (a line, its
// next lines, its alternates, then its words); an element already written
// gets only its edge. The walk keeps its own stack, so a page of any size
// is dumped without deep recursion. Failures of the result's queries pass
// through and leave a partial graph.
#ifndef ENGINE_RESULT_DOT_DUMP_H_
#define ENGINE_RESULT_DOT_DUMP_H_

#include <filesystem>
#include <ostream>

#include "engine/result/ocr_result.h"

namespace ocr {

void write_dot_graph(std::ostream& stream, const OCRResult& result);
// Creates or empties the file through the library's output file device and
// writes the graph into it; the device's failures pass through.
void write_dot_file(const std::filesystem::path& path, const OCRResult& result);

}  // namespace ocr

#endif  // ENGINE_RESULT_DOT_DUMP_H_
