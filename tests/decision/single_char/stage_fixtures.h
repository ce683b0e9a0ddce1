// Fixtures of the single-character stage tests: a hand-built segmented page
// (lines of words of atoms, each atom a rectangle of ink or drawn by a
// predicate), a recognizer whose answers are set per image size (so per atom
// span: the tests give spans distinct sizes), and a check of the blob graph
// that a build leaves in the result.
#ifndef TESTS_DECISION_SINGLE_CHAR_STAGE_FIXTURES_H_
#define TESTS_DECISION_SINGLE_CHAR_STAGE_FIXTURES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/single_blob_result.h"
#include "engine/single_char_recognizer.h"
#include "foundation/image/basic_image.h"
#include "foundation/resources/ressources_manager.h"
#include "segmentation/text/basic_segmented_text.h"

namespace stage_test {

using Ink = std::function<bool(int x, int y)>;  // page coordinates

// Lines, words and atoms in the order added; finish() links them and paints
// the page images (bilevel, and grey with ink 0 and paper 255).
class TestPage {
 public:
  TestPage(int width, int height, uint32_t direction) : width_(width), height_(height) {
    text.set_text_direction(direction);
  }

  void add_line(const Box& box) { lines_.push_back({box, {}}); }
  void add_word() { lines_.back().words.emplace_back(); }
  // A solid atom unless ink says otherwise (ink is asked inside the box only).
  void add_atom(const Box& box, Ink ink = nullptr) { lines_.back().words.back().push_back({box, std::move(ink)}); }

  void finish() {
    binarized = common::BasicImage(height_, width_, common::kBilevelImage, 300, 300);
    grey = common::BasicImage(height_, width_, common::kGreyImage, 300, 300);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) grey.set_pixel(x, y, 255);
    }
    ocr_asian::LineId previous_line;
    for (const PlannedLine& planned : lines_) {
      ocr_asian::BasicSegmentedLine line;
      line.box = planned.box;
      line.image_box = planned.box;
      const ocr_asian::LineId line_id = text.add_line(line);
      if (previous_line.id >= 0) text.line(previous_line).next_line = line_id;
      previous_line = line_id;
      ocr_asian::WordId previous_word;
      for (const auto& atoms : planned.words) {
        ocr_asian::BasicSegmentedWord word;
        bool first_atom = true;
        for (const PlannedAtom& a : atoms) {
          if (first_atom) {
            word.box = a.box;
            first_atom = false;
          } else {
            word.box = Box{std::max(word.box.x_max, a.box.x_max), std::max(word.box.y_max, a.box.y_max),
                           std::min(word.box.x_min, a.box.x_min), std::min(word.box.y_min, a.box.y_min)};
          }
        }
        const ocr_asian::WordId word_id = text.add_word(word);
        if (previous_word.id >= 0) {
          text.word(previous_word).next_word = word_id;
        } else {
          text.line(line_id).first_word = word_id;
        }
        previous_word = word_id;
        ocr_asian::BlobId previous_blob;
        for (const PlannedAtom& a : atoms) {
          ocr_asian::BasicSegmentedAtom atom;
          atom.box = a.box;
          const int w = static_cast<int>(a.box.x_max - a.box.x_min);
          const int h = static_cast<int>(a.box.y_max - a.box.y_min);
          atom.image = common::BasicImage(h, w, common::kBilevelImage, 300, 300);
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              const int px = x + static_cast<int>(a.box.x_min);
              const int py = y + static_cast<int>(a.box.y_min);
              if (a.ink && !a.ink(px, py)) continue;
              atom.image.set_pixel(x, y, 1);
              binarized.set_pixel(px, py, 1);
              grey.set_pixel(px, py, 0);
            }
          }
          const ocr_asian::AtomId atom_id = text.add_atom(atom);
          ocr_asian::BasicSegmentedBlob blob;
          blob.atoms.push_back(atom_id);
          blob.box = a.box;
          const ocr_asian::BlobId blob_id = text.add_blob(blob);
          if (previous_blob.id >= 0) {
            text.blob(previous_blob).next_blob = blob_id;
          } else {
            text.word(word_id).first_blob = blob_id;
          }
          previous_blob = blob_id;
        }
      }
    }
    text.set_page_images(&grey, &binarized);
  }

  ocr_asian::BasicSegmentedText text;
  common::BasicImage binarized;
  common::BasicImage grey;

 private:
  struct PlannedAtom {
    Box box;
    Ink ink;
  };
  struct PlannedLine {
    Box box;
    std::vector<std::vector<PlannedAtom>> words;
  };
  int width_;
  int height_;
  std::vector<PlannedLine> lines_;
};

struct Answer {
  std::vector<std::pair<std::u16string, double>> candidates;  // value, probability
  bool ink_beyond_window = false;
};

// What the recognizers of one test share: the answers by image size and
// the log of every recognition ("<name> <width>x<height>/<atoms>").
struct Script {
  std::map<std::pair<int, int>, Answer> answers;
  // Answers of one recognizer (by its name), looked at first.
  std::map<std::string, std::map<std::pair<int, int>, Answer>> own_answers;
  std::vector<std::string> calls;
};

// Answers from the script by the image's width and height; no candidate
// for a size the script does not know. Like the real recognizers, it hands
// back one result object of its own whose content the next recognition
// replaces.
class SpanRecognizer : public ocr::SingleCharRecognizer {
 public:
  SpanRecognizer(std::shared_ptr<Script> script, std::string name) : script_(std::move(script)), name_(std::move(name)) {}

  std::vector<int32_t> languages;
  std::vector<uint32_t> options;
  std::vector<bool> vertical;  // allow_rotated of every recognition

  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool) override {
    return std::make_shared<SpanRecognizer>(script_, name_ + "(rescaled)");
  }
  const ocr::SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor*, ocr::MetaData*,
                                         bool allow_rotated, const std::vector<int>*, unsigned char* flags) override {
    vertical.push_back(allow_rotated);
    return answer(image, -1, flags);
  }
  const ocr::SingleBlobResult* recognise_ex(const common::Image& image, int hint, common::ProgressMonitor*,
                                            ocr::MetaData*, bool allow_rotated, const std::vector<int>*,
                                            unsigned char* flags) override {
    vertical.push_back(allow_rotated);
    return answer(image, hint, flags);
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  int get_nb_languages() const override { return static_cast<int>(languages.size()); }
  int32_t get_nth_language(int n) const override { return languages.at(n); }
  void set_option_value(uint32_t value) override { options.push_back(value); }

 private:
  const ocr::SingleBlobResult* answer(const common::Image& image, int hint, unsigned char* flags) {
    const std::pair<int, int> key(image.get_width(), image.get_height());
    script_->calls.push_back(name_ + " " + std::to_string(key.first) + "x" + std::to_string(key.second) + "/" +
                             std::to_string(hint));
    result_.alternatives().clear();
    const auto& own = script_->own_answers[name_];
    auto it = own.find(key);
    if (it == own.end()) it = script_->answers.find(key);
    if (it == script_->answers.end()) return &result_;
    for (const auto& [value, proba] : it->second.candidates) {
      ocr::SingleCharCandidate c;
      c.value = value;
      c.proba = proba;
      c.distance = 1.0 - proba;
      result_.alternatives().push_back(c);
    }
    if (flags != nullptr && it->second.ink_beyond_window) flags[0] = flags[1] = 1;
    return &result_;
  }

  std::shared_ptr<Script> script_;
  std::string name_;
  ocr::BasicSingleBlobResult result_;
};

// The blob graph of a horizontal page, checked against its segmented words:
//  - every word has a first blob, and every blob of the pool is reached
//    from some word through next_blob and first_alternate;
//  - every path of the word is covered: a blob's next blob begins after it
//    and no atom lies wholly between the two; a blob without next blob ends
//    at the word's end; the first blobs begin at the word's start. Where the
//    atoms of a page may overlap along the line (real glyphs), the next blob
//    need only begin after the blob's own beginning;
//  - the blobs of an alternate chain begin at one place, and within a run
//    of one group (same box and engine kind) the probabilities do not rise
//    and the run's head carries the best-solution flag.
inline testing::AssertionResult blob_graph_is_sound(const ocr::BasicOCRResult& result,
                                                    const ocr_asian::BasicSegmentedText& text,
                                                    bool atoms_may_overlap = false) {
  std::set<int32_t> reached;
  const auto& blobs = result.blobs();
  int32_t zone = result.first_zone();
  if (zone < 0) return testing::AssertionFailure() << "no zone";
  // The words of the result in page order line up with the segmented ones.
  std::vector<Box> segmented_words;
  std::vector<std::vector<Box>> segmented_atoms;
  for (ocr_asian::LineId l = text.get_first_line(); l.id >= 0; l = text.get_next_line(l)) {
    for (ocr_asian::WordId w = text.get_first_word(l); w.id >= 0; w = text.get_next_word(w)) {
      segmented_words.push_back(text.get_word_box(w));
      segmented_atoms.emplace_back();
      for (ocr_asian::BlobId b = text.get_first_blob(w); b.id >= 0; b = text.get_next_blob(b)) {
        segmented_atoms.back().push_back(text.get_atom_box(text.get_atom_of_blob(b, 0)));
      }
    }
  }
  size_t words_seen = 0;
  for (int32_t line = result.zones()[zone].first_line; line >= 0; line = result.lines()[line].next_line) {
    for (int32_t word = result.lines()[line].first_word; word >= 0; word = result.words()[word].next_word) {
      const Box& result_box = result.words()[word].coordinates;
      const size_t word_index =
          std::find(segmented_words.begin(), segmented_words.end(), result_box) - segmented_words.begin();
      if (word_index == segmented_words.size()) return testing::AssertionFailure() << "word " << word << " not segmented";
      const Box& word_box = segmented_words[word_index];
      const auto& atoms = segmented_atoms[word_index];
      ++words_seen;
      const int32_t first = result.words()[word].first_blob;
      if (first < 0) return testing::AssertionFailure() << "word " << word << " has no blob";
      std::vector<int32_t> stack{first};
      std::set<int32_t> seen_heads;
      while (!stack.empty()) {
        const int32_t head = stack.back();
        stack.pop_back();
        if (!seen_heads.insert(head).second) continue;
        double begin = blobs[head].coordinates.x_min;
        if (head == first && begin != word_box.x_min) {
          return testing::AssertionFailure() << "first blob " << head << " begins at " << begin;
        }
        const ocr::BasicBlob* run_head = nullptr;
        const ocr::BasicBlob* previous = nullptr;
        for (int32_t b = head; b >= 0; b = blobs[b].first_alternate) {
          if (!blobs.is_live(b)) return testing::AssertionFailure() << "blob " << b << " is not live";
          if (!reached.insert(b).second && b != head) break;  // a chain shared with another head
          const ocr::BasicBlob& blob = blobs[b];
          if (blob.coordinates.x_min != begin) {
            return testing::AssertionFailure() << "alternate " << b << " begins at " << blob.coordinates.x_min
                                               << ", its chain at " << begin;
          }
          const bool same_group = previous != nullptr && previous->coordinates == blob.coordinates &&
                                  previous->engine_kind == blob.engine_kind && !blob.engine_flag;
          if (same_group && blob.local_proba > previous->local_proba) {
            return testing::AssertionFailure() << "alternate " << b << " reads better than the one before";
          }
          if (!same_group) {
            run_head = &blob;
            if (blob.engine_kind != ocr::kEngineUnset && !run_head->engine_flag) {
              return testing::AssertionFailure() << "group head " << b << " without the best-solution flag";
            }
          }
          previous = &blob;
          if (blob.next_blob < 0) {
            if (blob.coordinates.x_max != word_box.x_max) {
              return testing::AssertionFailure() << "blob " << b << " ends at " << blob.coordinates.x_max
                                                 << " without a next blob, its word at " << word_box.x_max;
            }
            continue;
          }
          const ocr::BasicBlob& next = blobs[blob.next_blob];
          const double next_begins_after = atoms_may_overlap ? blob.coordinates.x_min + 1 : blob.coordinates.x_max;
          if (!(next.coordinates.x_min >= next_begins_after)) {
            return testing::AssertionFailure() << "blob " << b << " overlaps its next blob " << blob.next_blob;
          }
          for (const Box& a : atoms) {
            if (a.x_min >= blob.coordinates.x_max && a.x_max <= next.coordinates.x_min) {
              return testing::AssertionFailure() << "an atom at " << a.x_min << " lies between blob " << b
                                                 << " and its next blob";
            }
          }
          stack.push_back(blob.next_blob);
        }
      }
    }
  }
  if (words_seen != segmented_words.size()) return testing::AssertionFailure() << "fewer words than segmented";
  for (size_t b = 0; b < blobs.size(); ++b) {
    if (blobs.is_live(static_cast<int32_t>(b)) && !reached.count(static_cast<int32_t>(b))) {
      return testing::AssertionFailure() << "blob " << b << " is reached from no word";
    }
  }
  return testing::AssertionSuccess();
}

// The chain of alternates from a blob, as "value:kind" items.
inline std::vector<std::string> chain_text(const ocr::BasicOCRResult& result, int32_t head) {
  std::vector<std::string> out;
  for (int32_t b = head; b >= 0; b = result.blobs()[b].first_alternate) {
    std::string v;
    for (char16_t c : result.blobs()[b].value) v += c < 0x80 ? std::string(1, static_cast<char>(c)) : "U+" + [&] {
      std::ostringstream s;
      s << std::hex << std::uppercase << static_cast<int>(c);
      return s.str();
    }();
    out.push_back(v + ":" + std::to_string(result.blobs()[b].engine_kind));
  }
  return out;
}

}  // namespace stage_test

#endif  // TESTS_DECISION_SINGLE_CHAR_STAGE_FIXTURES_H_
