// BasicSegmentedText: the checked record access and the two emptying
// operations.
#include "segmentation/text/basic_segmented_text.h"

#include <string>
#include <utility>

namespace ocr_asian {
namespace {

// Stores lines, words and blobs in vectors where a record's index is its identifier, and turns
// identifiers back into records. Line, word and blob lookups share one range check, while an atom
// lookup asks the pool whether the slot is in use. A failed lookup throws a std::string, which a
// handler for std::exception does not catch. References into the vectors can dangle after the next
// append, so identifiers are what a caller should keep.
[[noreturn]] void throw_bad_identifier(const char* kind, int32_t id, size_t count) {
  throw std::string("SegmentedText: ") + kind + " identifier " + std::to_string(id) + " is not one of the " +
      std::to_string(count) + " " + kind + " records of the text";
}

template <class Record, class Kind>
Record& checked(std::vector<Record>& records, const common::ID<Kind>& id, const char* kind) {
  // The sign is tested before the cast, because -1 (no record) would turn into a huge size_t.
  // Walking past the last link therefore throws.
  const int32_t i = id.get();
  if (i < 0 || static_cast<size_t>(i) >= records.size()) throw_bad_identifier(kind, i, records.size());
  return records[static_cast<size_t>(i)];
}

template <class Record, class Kind>
const Record& checked(const std::vector<Record>& records, const common::ID<Kind>& id, const char* kind) {
  // Dropping const selects the other overload; without the cast this call would pick itself and
  // recurse forever. Nothing is written through it.
  return checked(const_cast<std::vector<Record>&>(records), id, kind);
}

}  // namespace

void BasicSegmentedText::reset() {
  lines_.clear();
  words_.clear();
  blobs_.clear();
  atoms_.clear();
  // The images belong to the caller, so the pointers are dropped and nothing is deleted.
  binarized_image_ = nullptr;
  grey_image_ = nullptr;
}

void BasicSegmentedText::clear_all_blobs_words_and_lines() {
  // Atoms survive, so they can be grouped afresh. Old line, word and blob identifiers throw now,
  // but name new records once the vectors refill.
  blobs_.clear();
  words_.clear();
  lines_.clear();
}

LineId BasicSegmentedText::add_line(BasicSegmentedLine line) {
  lines_.push_back(std::move(line));
  return LineId(static_cast<int32_t>(lines_.size() - 1));
}

WordId BasicSegmentedText::add_word(BasicSegmentedWord word) {
  words_.push_back(std::move(word));
  return WordId(static_cast<int32_t>(words_.size() - 1));
}

BlobId BasicSegmentedText::add_blob(BasicSegmentedBlob blob) {
  blobs_.push_back(std::move(blob));
  return BlobId(static_cast<int32_t>(blobs_.size() - 1));
}

BasicSegmentedLine& BasicSegmentedText::line(const LineId& id) { return checked(lines_, id, "line"); }
BasicSegmentedWord& BasicSegmentedText::word(const WordId& id) { return checked(words_, id, "word"); }
BasicSegmentedBlob& BasicSegmentedText::blob(const BlobId& id) { return checked(blobs_, id, "blob"); }
const BasicSegmentedLine& BasicSegmentedText::line(const LineId& id) const { return checked(lines_, id, "line"); }
const BasicSegmentedWord& BasicSegmentedText::word(const WordId& id) const { return checked(words_, id, "word"); }
const BasicSegmentedBlob& BasicSegmentedText::blob(const BlobId& id) const { return checked(blobs_, id, "blob"); }

BasicSegmentedAtom& BasicSegmentedText::atom(const AtomId& id) {
  // A freed atom is a stale identifier from an earlier page or zone.
  if (!atoms_.is_live(id.get())) {
    throw std::string("SegmentedText: atom identifier ") + std::to_string(id.get()) +
        " names no atom in use (the pool holds " + std::to_string(atoms_.size()) + " records)";
  }
  return atoms_[id.get()];
}

const BasicSegmentedAtom& BasicSegmentedText::atom(const AtomId& id) const {
  return const_cast<BasicSegmentedText*>(this)->atom(id);
}

// The walk starts at the line appended first, whatever the next_line links say, so the filling
// code must append the page's first line before the others.
LineId BasicSegmentedText::get_first_line() const { return lines_.empty() ? LineId() : LineId(0); }

int32_t BasicSegmentedText::get_nb_atoms_of_blob(const BlobId& blob_id) const {
  return static_cast<int32_t>(blob(blob_id).atoms.size());
}

AtomId BasicSegmentedText::get_atom_of_blob(const BlobId& blob_id, int32_t k) const {
  const auto& atoms = blob(blob_id).atoms;
  // With 3 atoms, k may be 0 to 2; a bad blob identifier has already thrown in blob().
  if (k < 0 || static_cast<size_t>(k) >= atoms.size()) {
    throw std::string("SegmentedText: blob ") + std::to_string(blob_id.get()) + " has " +
        std::to_string(atoms.size()) + " atoms, no atom " + std::to_string(k);
  }
  return atoms[static_cast<size_t>(k)];
}

}  // namespace ocr_asian
