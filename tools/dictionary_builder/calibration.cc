// Held-out candidates through the library's recognizer.
#include "tools/dictionary_builder/calibration.h"

#include <cstdio>
#include <fstream>

#include "engine/single_char_result.h"
#include "foundation/image/basic_image.h"

namespace dictionary_builder {

std::vector<HeldOutCandidates> collect_held_out_candidates(ocr::FeatureBasedSingleCharRecognizer& recognizer,
                                                           const std::vector<LabelledSample>& held_out) {
  const common::BasicImage blank(8, 8, common::kGreyImage, 300, 300);
  std::vector<HeldOutCandidates> out;
  out.reserve(held_out.size());
  for (const LabelledSample& s : held_out) {
    const auto* answer = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
        recognizer.recognise_from_features(blank, s.x, nullptr, nullptr, nullptr, nullptr));
    HeldOutCandidates c;
    c.truth = s.truth;
    if (answer != nullptr) {
      for (size_t i = 0; i < answer->candidates.size(); ++i) {
        const ocr::CharacterCandidate& k = answer->candidates[i];
        CandidateAlternative a;
        a.value = {k.value.empty() ? uint16_t{0} : static_cast<uint16_t>(k.value[0]),
                   static_cast<uint8_t>(k.is_rotated ? 1 : 0)};
        a.distance = k.distance;
        a.local_value = answer->get_alternative_local_proba(static_cast<int32_t>(i));
        a.correct = a.value == s.truth;
        c.alternatives.push_back(a);
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

void write_candidates(const std::filesystem::path& path, const std::vector<HeldOutCandidates>& candidates) {
  std::ofstream out(path);
  out << "sample\ttruth\trank\tvalue\tdistance\tlocal\tcorrect\n";
  auto code = [](const common::ExtendedUnicode& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X%s", c.unicode, c.is_rotated ? "r" : "");
    return std::string(text);
  };
  for (size_t i = 0; i < candidates.size(); ++i) {
    for (size_t r = 0; r < candidates[i].alternatives.size(); ++r) {
      const CandidateAlternative& a = candidates[i].alternatives[r];
      out << i << '\t' << code(candidates[i].truth) << '\t' << r << '\t' << code(a.value) << '\t' << a.distance
          << '\t' << a.local_value << '\t' << (a.correct ? 1 : 0) << '\n';
    }
  }
  if (!out) throw std::string("could not write ") + path.string();
}

bool fit_calibration(const std::vector<HeldOutCandidates>&) {
  // No logistic fitter is wired in yet: the engine keeps the plain recognizer.
  return false;
}

}  // namespace dictionary_builder
