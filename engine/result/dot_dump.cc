// The GraphViz dump of a result.
//
// Method: pages and zones are written by plain loops. Lines, words and blobs
// form a graph through next, alternate and first-child links; it is written
// by a depth-first walk whose frames hold the element and which of its links
// comes next. A frame writes its node line when it is entered; each link is
// asked of the result when the walk comes to it, and its edge is written once
// the element it leads to (and everything below that element) has been
// written, as a recursive walk would.
#include "engine/result/dot_dump.h"

#include <ios>
#include <unordered_map>
#include <vector>

#include "engine/result/dot_label.h"
#include "engine/result/text_dump.h"
#include "foundation/resources/file_devices.h"
#include "foundation/text/utf8.h"

namespace ocr {
namespace {

enum class Kind { kLine, kWord, kBlob };

struct Link {
  Kind kind;
  int32_t id;
  const char* label;
  const char* colour;  // null for none
};

class DotWriter {
 public:
  DotWriter(std::ostream& out, const OCRResult& result) : out_(out), result_(result) {
    for (auto* map : {&pages_, &zones_, &lines_, &words_, &blobs_}) {
      map->max_load_factor(1.0f);
      map->rehash(8);
    }
  }

  void write() {
    out_ << "digraph G {" << std::endl;
    out_ << "node [width=.025,height=.0375,fontsize=3];" << std::endl;
    out_ << "edge [fontsize=3];" << std::endl;
    int previous_page = -1;
    for (int32_t page = result_.get_first_page(); page >= 0 && !pages_.count(page); page = result_.get_next_page(page)) {
      const int node = counter_;
      pages_[page] = node;
      write_text_node(node, "PAGE = ", get_page_text(result_, page));
      if (previous_page >= 0) write_edge(previous_page, node, "next page", nullptr);
      ++counter_;
      write_zones(page, node);
      previous_page = node;
    }
    out_ << "}" << std::endl;
  }

 private:
  std::string label(const std::u16string& text) { return escape_dot_label(common::encode_utf8(text)); }

  void write_text_node(int node, const char* prefix, const std::u16string& text) {
    out_ << node << " [label = " << '"' << prefix << label(text) << '"' << " ];" << std::endl;
  }

  void write_fixed_node(int node, const char* text) {
    out_ << node << " [label = " << '"' << text << '"' << " ];" << std::endl;
  }

  void write_edge(int from, int to, const char* text, const char* colour) {
    out_ << from << " -> " << to << "[label = " << '"' << text << '"';
    if (colour) {
      out_ << ", color = " << colour << " ]" << std::endl;
    } else {
      out_ << " ]" << std::endl;
    }
  }

  std::ostream& fixed(double value) {
    out_ << std::fixed;
    out_.precision(2);
    return out_ << value;
  }

  void write_zones(int32_t page, int page_node) {
    int previous = -1;
    for (int32_t zone = result_.get_first_text_zone(page); zone >= 0 && !zones_.count(zone);
         zone = result_.get_next_text_zone(zone)) {
      const int node = counter_;
      zones_[zone] = node;
      write_text_node(node, "ZONE = ", get_zone_lines_text(result_, zone));
      write_edge(previous < 0 ? page_node : previous, node, previous < 0 ? "first zone" : "next zone", nullptr);
      ++counter_;
      const int32_t line = result_.get_first_line(zone);
      if (line >= 0) {
        write_graph(Kind::kLine, line);
        write_edge(node, lines_[line], "first line", nullptr);
      }
      previous = node;
    }
    if (result_.get_first_graphic_zone(page) >= 0) {
      write_fixed_node(counter_, "GraphicZone = WARNING : No implimantation for the moment");
      write_edge(page_node, counter_, "first graphic zone", nullptr);
      ++counter_;
    }
    if (result_.get_first_table(page) >= 0) {
      write_fixed_node(counter_, "Table = WARNING : No implimantation for the moment");
      write_edge(page_node, counter_, "first table", nullptr);
      ++counter_;
    }
  }

  std::unordered_map<int32_t, int>& nodes_of(Kind kind) {
    return kind == Kind::kLine ? lines_ : kind == Kind::kWord ? words_ : blobs_;
  }

  // How many links an element has, and link i of it (next, alternate, first
  // child), asked of the result only when the walk comes to it.
  static size_t link_count(Kind kind) { return kind == Kind::kBlob ? 2 : 3; }

  Link link_of(Kind kind, int32_t id, size_t i) {
    switch (kind) {
      case Kind::kLine:
        if (i == 0) return {Kind::kLine, result_.get_next_line(id), "next line", "red"};
        if (i == 1) return {Kind::kLine, result_.get_next_alternate_line(id), "alternate line", "blue"};
        return {Kind::kWord, result_.get_first_word(id), "first word", nullptr};
      case Kind::kWord:
        if (i == 0) return {Kind::kWord, result_.get_next_word(id), "next word", "red"};
        if (i == 1) return {Kind::kWord, result_.get_next_alternate_word(id), "alternate word", "blue"};
        return {Kind::kBlob, result_.get_first_blob(id), "first blob", nullptr};
      case Kind::kBlob:
        if (i == 0) return {Kind::kBlob, result_.get_next_blob(id), "next blob", "red"};
        return {Kind::kBlob, result_.get_next_alternate_blob(id), "alternate blob", "blue"};
    }
    return {kind, -1, "", nullptr};
  }

  void write_node(Kind kind, int32_t id, int node) {
    switch (kind) {
      case Kind::kLine:
        write_text_node(node, "LINE = ", get_line_text(result_, id));
        return;
      case Kind::kWord:
        out_ << node << " [label = " << '"' << "WORD = " << label(get_word_text(result_, id)) << "\\n"
             << "local proba= ";
        fixed(result_.get_word_local_proba(id)) << "\\n" << "global proba= ";
        fixed(result_.get_word_global_proba(id)) << '"' << " ];" << std::endl;
        return;
      case Kind::kBlob: {
        const Box box = result_.get_blob_box(id);
        out_ << node << " [label = " << '"' << "BLOB " << "(id=" << id << ")" << " \\n "
             << label(result_.get_blob_value(id)) << "\\n" << "local proba= ";
        fixed(result_.get_blob_local_proba(id)) << "\\n" << "global proba= ";
        fixed(result_.get_blob_global_proba(id)) << "\\n" << "bbox= " << "[" << "(";
        fixed(box.x_min) << ",";
        fixed(box.y_min) << ")" << " ; " << "(";
        fixed(box.x_max) << ",";
        fixed(box.y_max) << ")" << "]" << "\\n" << "distance to model= ";
        fixed(result_.get_distance_to_model(id)) << "\\n" << "nb pixels= " << result_.get_blob_nb_pixels(id)
                                                  << '"' << " ];" << std::endl;
        return;
      }
    }
  }

  struct Frame {
    Kind kind;
    int32_t id;
    int node;
    size_t next_link;
    bool waiting;  // `pending` awaits its edge
    Link pending;
  };

  // Writes the element (when it has no node yet) and everything below it.
  void write_graph(Kind kind, int32_t id) {
    if (nodes_of(kind).count(id)) return;
    std::vector<Frame> stack;
    enter(stack, kind, id);
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.waiting) {
        const Link& done = frame.pending;
        write_edge(frame.node, nodes_of(done.kind)[done.id], done.label, done.colour);
        frame.waiting = false;
      }
      if (frame.next_link == link_count(frame.kind)) {
        stack.pop_back();
        continue;
      }
      const Link link = link_of(frame.kind, frame.id, frame.next_link++);
      if (link.id < 0) continue;
      frame.pending = link;
      frame.waiting = true;
      if (!nodes_of(link.kind).count(link.id)) enter(stack, link.kind, link.id);
    }
  }

  void enter(std::vector<Frame>& stack, Kind kind, int32_t id) {
    const int node = counter_++;
    nodes_of(kind)[id] = node;
    write_node(kind, id, node);
    stack.push_back({kind, id, node, 0, false, Link{kind, -1, "", nullptr}});
  }

  std::ostream& out_;
  const OCRResult& result_;
  int counter_ = 1;
  std::unordered_map<int32_t, int> pages_, zones_, lines_, words_, blobs_;
};

}  // namespace

void write_dot_graph(std::ostream& stream, const OCRResult& result) { DotWriter(stream, result).write(); }

void write_dot_file(const std::filesystem::path& path, const OCRResult& result) {
  common::FileOutputStream stream(boost::iostreams::easy_file_sink<char>(path, std::ios_base::in | std::ios_base::out));
  write_dot_graph(stream, result);
}

}  // namespace ocr
