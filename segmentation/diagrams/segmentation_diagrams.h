// Dia diagrams of a segmentation, for debugging: the segmented text (lines,
// words and candidate blobs as coloured boxes joined by "next" arrows, with
// the atom images) and a cluster tree of the segmentor (one box per inner
// cluster with the distance of its two sub-clusters, the atom images at the
// leaves). Both have one layer, "clusters", scaled to the binarized page.
//
// Segmented text. Object numbers come from one counter, first object 1. A
// line is drawn after the rest of its chain, so the last line of the page
// comes first; a word after the finer reading its word link leads to (when
// that reading is not more probable) and after the words that follow it; a
// blob after its blob link when the link is not more probable (else right
// after itself) and after the blobs that follow it. Colours: a line sets
// red and whitens green and blue, a word sets green and whitens blue, a blob
// sets blue, each cycling through a short table. Each word, blob and atom
// is drawn once. The walks along the links keep explicit stacks, and a link
// that leads back to a record still being drawn is not followed again, so a
// cycle of links ends the walk instead of recursing without end.
//
// Cluster tree. Top-level clusters in identifier order, each drawn before
// its first sub-tree and then its second; the colour lightens from black at
// the top towards yellow along first children and towards cyan along
// second children. A node's object number is its identifier.
#ifndef SEGMENTATION_DIAGRAMS_SEGMENTATION_DIAGRAMS_H_
#define SEGMENTATION_DIAGRAMS_SEGMENTATION_DIAGRAMS_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/resources/dia/export_to_dia.h"
#include "segmentation/text/segmented_text.h"

namespace ocr_asian {

// Writes the diagram of the text. Throws what the writer throws.
void export_segmented_text_to_dia(const SegmentedText& text, const std::filesystem::path& path);

// Writes the diagram of a cluster tree (a DensityTree or a BoundingBoxTree,
// or a segmentor built on one) whose leaves stand for atoms of text.
template <class Tree>
void export_cluster_tree_to_dia(const std::filesystem::path& path, const SegmentedText& text, const Tree& tree);

namespace internal {

// "<d>" with two decimals in the classic locale.
std::string fixed2(double value);
// The page box of the text's binarized image; zeros without one.
Box page_box(const SegmentedText& text);

}  // namespace internal

// The state of one segmented-text diagram.
class SegmentedTextDiaExporter {
 public:
  SegmentedTextDiaExporter(const std::filesystem::path& path, const SegmentedText& text);

  // Draws the whole diagram.
  void run();
  // Each draws its record (and what it leads to) and returns the record's
  // object number; 0 for a record reached again while it is being drawn.
  int32_t export_line(const LineId& line);
  int32_t export_word(const WordId& word);
  int32_t export_blob(const BlobId& blob);

 private:
  void set_line_colour();
  void set_word_colour();
  void set_blob_colour();
  std::string colour() const { return common::ExportToDia::color_string(red_, green_, blue_); }

  std::filesystem::path path_;
  const SegmentedText* text_;
  common::ExportToDia dia_;
  int32_t object_number_ = 0;
  int32_t line_count_ = 0;
  int32_t word_count_ = 0;
  int32_t blob_count_ = 0;
  double red_ = 0.0;
  double green_ = 0.0;
  double blue_ = 0.0;
  std::unordered_map<int32_t, int32_t> word_objects_;
  std::unordered_map<int32_t, int32_t> blob_objects_;
  // Atoms of the drawn blobs, each once, in the order they were met.
  std::unordered_set<int32_t> atoms_to_draw_;
  std::vector<int32_t> atom_order_;
};

template <class Tree>
void export_cluster_tree_to_dia(const std::filesystem::path& path, const SegmentedText& text, const Tree& tree) {
  using NodeId = typename Tree::NodeId;
  common::ExportToDia dia(path);
  dia.set_scale_for_page(internal::page_box(text));
  dia.write_header();
  dia.open_layer("clusters", true);
  struct Pending {
    NodeId node;
    double red, green, blue;
  };
  std::vector<NodeId> tops;
  tree.for_each_node([&](const NodeId& id) {
    if (tree.is_top_level(id)) tops.push_back(id);
  });
  for (const NodeId& top : tops) {
    std::vector<Pending> stack{{top, 0.0, 0.0, 0.0}};
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      const int32_t k = p.node.get();
      if (tree.is_leaf(p.node)) {
        dia.write_image(k, tree.moment_box(p.node), text.get_atom_image(AtomId(tree.value(p.node))));
        continue;
      }
      const NodeId first = tree.first_child(p.node);
      const NodeId second = tree.second_child(p.node);
      std::string label = "distance=" + internal::fixed2(tree.distance(first, second)) + " id=" + std::to_string(k);
      if (tree.is_top_level(p.node)) label += "\ntop level";
      dia.write_box(k, tree.moment_box(p.node), common::ExportToDia::color_string(p.red, p.green, p.blue), label,
                    0.1);
      // The second sub-tree goes below the first on the stack: first drawn first.
      stack.push_back({second, p.red, (p.green + 1) / 2, (p.blue + 1) / 2});
      stack.push_back({first, (p.red + 1) / 2, (p.green + 1) / 2, p.blue});
    }
  }
  dia.close_layer("clusters");
  dia.close_diagram();
}

}  // namespace ocr_asian

#endif  // SEGMENTATION_DIAGRAMS_SEGMENTATION_DIAGRAMS_H_
