// The segmented-text diagram: lines, words and blobs walked along their
// links with explicit stacks, in the drawing order the header describes.
#include "segmentation/diagrams/segmentation_diagrams.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace ocr_asian {
namespace internal {

// Draws a segmented text as one diagram layer: the line walk calls the word walk, which calls the
// blob walk, and the blobs only queue their atoms, whose images are written last. Successors are
// drawn first, so their object numbers are known when an arrow to them is written. All walks share
// the object counter, the colour channels and the tables of drawn words and blobs, so the order of
// calls fixes both numbers and colours.
std::string fixed2(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(2) << value;
  return out.str();
}

// The extent comes first in the initialiser and the zero origin after it.
Box page_box(const SegmentedText& text) {
  const common::Image* image = text.get_binarized_image();
  if (image == nullptr) return Box{};
  return Box{static_cast<double>(image->get_width()), static_cast<double>(image->get_height()), 0.0, 0.0};
}

}  // namespace internal

namespace {

constexpr double kLineRed[3] = {0.75, 0.5, 0.25};
constexpr double kWordGreen[3] = {0.75, 0.5, 0.25};
constexpr double kBlobBlue[6] = {0.85, 0.4, 0.7, 0.25, 0.55, 0.1};

}  // namespace

void export_segmented_text_to_dia(const SegmentedText& text, const std::filesystem::path& path) {
  SegmentedTextDiaExporter exporter(path, text);
  exporter.run();
}

SegmentedTextDiaExporter::SegmentedTextDiaExporter(const std::filesystem::path& path, const SegmentedText& text)
    : path_(path), text_(&text), dia_(path) {}

void SegmentedTextDiaExporter::run() {
  dia_.set_scale_for_page(internal::page_box(*text_));
  dia_.write_header();
  dia_.open_layer("clusters", true);
  const LineId first = text_->get_first_line();
  // A text without lines still gives a complete diagram with an empty layer, since no atom is
  // queued either.
  if (!first.is_none()) export_line(first);
  for (const int32_t atom : atom_order_) {
    // The atoms go on with the counter of the boxes and arrows, so no number is used twice.
    ++object_number_;
    dia_.write_image(object_number_, text_->get_atom_box(AtomId(atom)), text_->get_atom_image(AtomId(atom)));
  }
  dia_.close_layer("clusters");
  dia_.close_diagram();
}

// The counter is raised before the lookup, so the first line takes entry 1 (red 0.5), then 0.25,
// then 0.75.
void SegmentedTextDiaExporter::set_line_colour() {
  ++line_count_;
  red_ = kLineRed[line_count_ % 3];
  green_ = blue_ = 1.0;
}

// Red is left as the current line set it, so a word's colour also shows its line.
void SegmentedTextDiaExporter::set_word_colour() {
  ++word_count_;
  green_ = kWordGreen[word_count_ % 3];
  blue_ = 1.0;
}

// Only blue changes here: red and green still hold the values of the line and word being drawn.
void SegmentedTextDiaExporter::set_blob_colour() {
  ++blob_count_;
  blue_ = kBlobBlue[blob_count_ % 6];
}

int32_t SegmentedTextDiaExporter::export_line(const LineId& line) {
  // The chain from this line on; a line met twice ends it.
  std::vector<LineId> chain{line};
  std::unordered_set<int32_t> seen{line.get()};
  for (LineId next = text_->get_next_line(line); !next.is_none() && seen.insert(next.get()).second;
       next = text_->get_next_line(next)) {
    chain.push_back(next);
  }
  int32_t next_object = 0;
  // Walking backwards gives each line the number of its successor without recursion; the test
  // before the decrement keeps the unsigned index from wrapping below 0.
  for (size_t i = chain.size(); i-- > 0;) {
    const LineId id = chain[i];
    set_line_colour();
    const Box& box = text_->get_line_image_box(id);
    // Kept in a local because the arrow and the words below move the counter on.
    const int32_t own = ++object_number_;
    dia_.write_box(own, box, colour(), "line " + std::to_string(id.get()), 0.2);
    if (i + 1 < chain.size()) {
      ++object_number_;
      dia_.write_line(object_number_, own, common::ExportToDia::right_middle_point(box), next_object,
                      common::ExportToDia::left_middle_point(text_->get_line_image_box(chain[i + 1])), "next line");
    }
    const WordId word = text_->get_first_word(id);
    if (!word.is_none()) export_word(word);
    next_object = own;
  }
  return next_object;
}

int32_t SegmentedTextDiaExporter::export_word(const WordId& start) {
  struct Frame {
    int32_t word;
    int stage;
  };
  // The stack replaces recursion, and result plays the part of the return value: a finished or
  // refused word leaves its number there for the frame beneath.
  std::vector<Frame> stack;
  std::unordered_set<int32_t> active;
  int32_t result = 0;
  // Pushes a frame for the word, or sets result when it needs none.
  auto enter = [&](const WordId& w) {
    const auto it = word_objects_.find(w.get());
    if (it != word_objects_.end()) {
      result = it->second;
    } else if (active.count(w.get()) != 0) {
      result = 0;  // a cycle of links: not followed again
    } else {
      active.insert(w.get());
      stack.push_back({w.get(), 0});
    }
  };
  enter(start);
  while (!stack.empty()) {
    const WordId w(stack.back().word);
    // The stage is advanced before any enter call, because a push may move the frames; when this
    // word is on top again it resumes at the next stage.
    const int stage = stack.back().stage++;
    if (stage == 0) {
      const WordId link = text_->get_word_link(w);
      // An equally probable link is followed, but one at 0.8 from a word at 0.6 is not, and no
      // later stage comes back to it.
      if (!link.is_none() && !(text_->get_word_proba(link) > text_->get_word_proba(w))) enter(link);
    } else if (stage == 1) {
      // Clears the number left by the word link, which would otherwise be taken for the next
      // word's object.
      result = 0;
      const WordId next = text_->get_next_word(w);
      if (!next.is_none()) enter(next);
    } else {
      const int32_t next_object = result;
      const WordId next = text_->get_next_word(w);
      set_word_colour();
      const Box& box = text_->get_word_box(w);
      const int32_t own = ++object_number_;
      dia_.write_box(own, box, colour(),
                     "word " + std::to_string(w.get()) + " (p=" + internal::fixed2(text_->get_word_proba(w)) + ")",
                     0.2);
      word_objects_[w.get()] = own;
      // Object numbers start at 1, so 0 means that the next word is still being drawn further down
      // the stack, and no arrow is written.
      if (!next.is_none() && next_object > 0) {
        ++object_number_;
        dia_.write_line(object_number_, own, common::ExportToDia::right_middle_point(box), next_object,
                        common::ExportToDia::left_middle_point(text_->get_word_box(next)), "next word");
      }
      const BlobId blob = text_->get_first_blob(w);
      // Runs on a stack of its own while this word's green is still set, so the blobs inherit it.
      if (!blob.is_none()) export_blob(blob);
      active.erase(w.get());
      stack.pop_back();
      result = own;
    }
  }
  return result;
}

// Works like the word walk with one more stage, needed because a more probable link is drawn after
// the blob and its atoms are queued after that.
int32_t SegmentedTextDiaExporter::export_blob(const BlobId& start) {
  struct Frame {
    int32_t blob;
    int stage;
    bool later;
    int32_t own;
  };
  std::vector<Frame> stack;
  std::unordered_set<int32_t> active;
  int32_t result = 0;
  auto enter = [&](const BlobId& b) {
    const auto it = blob_objects_.find(b.get());
    if (it != blob_objects_.end()) {
      result = it->second;
    } else if (active.count(b.get()) != 0) {
      result = 0;  // a cycle of links: not followed again
    } else {
      active.insert(b.get());
      stack.push_back({b.get(), 0, false, 0});
    }
  };
  enter(start);
  while (!stack.empty()) {
    const BlobId b(stack.back().blob);
    const int stage = stack.back().stage++;
    if (stage == 0) {
      const BlobId link = text_->get_blob_link(b);
      if (link.is_none()) continue;
      if (text_->get_blob_proba(link) > text_->get_blob_proba(b)) {
        // Only noted here; stage 2 enters the link once this blob has its box.
        stack.back().later = true;
      } else {
        enter(link);
      }
    } else if (stage == 1) {
      result = 0;
      const BlobId next = text_->get_next_blob(b);
      if (!next.is_none()) enter(next);
    } else if (stage == 2) {
      const int32_t next_object = result;
      const BlobId next = text_->get_next_blob(b);
      set_blob_colour();
      const Box& box = text_->get_blob_box(b);
      const int32_t own = ++object_number_;
      // Recorded before the postponed link is entered, so a path leading back here finds this
      // number instead of 0.
      blob_objects_[b.get()] = own;
      // Saved in the frame because the postponed link overwrites result before stage 3 needs the
      // number.
      stack.back().own = own;
      dia_.write_box(own, box, colour(),
                     "blob " + std::to_string(b.get()) + " (p=" + internal::fixed2(text_->get_blob_proba(b)) +
                         " nb pixels=" + std::to_string(text_->get_blob_nb_pixels(b)) + ")",
                     0.1);
      if (!next.is_none() && next_object > 0) {
        ++object_number_;
        dia_.write_line(object_number_, own, common::ExportToDia::right_middle_point(box), next_object,
                        common::ExportToDia::left_middle_point(text_->get_blob_box(next)), "next blob");
      }
      if (stack.back().later) enter(text_->get_blob_link(b));
    } else {
      const int32_t own = stack.back().own;
      const int32_t n = text_->get_nb_atoms_of_blob(b);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t atom = text_->get_atom_of_blob(b, k).get();
        // Blobs can share atoms; the set lets the first one queue an atom and the vector keeps the
        // order of meeting.
        if (atoms_to_draw_.insert(atom).second) atom_order_.push_back(atom);
      }
      active.erase(b.get());
      stack.pop_back();
      result = own;
    }
  }
  return result;
}

}  // namespace ocr_asian
