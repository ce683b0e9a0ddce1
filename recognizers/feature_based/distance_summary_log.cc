// The distance summary the feature-based recognizer writes when it is
// destroyed while print_debug_log is set: statistics over its distance log,
// the log itself, and two HTML tables of the distance pairs its dictionary
// searches reported.
//
// Statistics are accumulated in one pass: for each quantity the average is
// sum / n and the deviation sqrt((sum of squares - sum^2 / n) / n), so an
// empty log gives not-a-number throughout.
#include <cmath>
#include <sstream>

#include "foundation/resources/file_devices.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"

namespace ocr {

namespace {

struct Moments {
  double sum = 0.0;
  double squares = 0.0;
  void add(double v) {
    sum += v;
    squares += v * v;
  }
  double average(double n) const { return sum / n; }
  double deviation(double n) const { return std::sqrt((squares - sum * sum / n) / n); }
};

void write_pairs(std::ostream& out, const char* header, const std::vector<std::pair<double, double>>& pairs) {
  out << "<table>" << header << '\n';
  for (const auto& [a, b] : pairs) out << "<tr>" << " <td> " << a << "</td>" << " <td> " << b << "</td>" << " </tr>\n";
  out << "</table>\n";
}

}  // namespace

std::string FeatureBasedSingleCharRecognizer::distance_summary() const {
  Moments first, alternate, ratio, estimated;
  for (const auto& r : distance_log_) {
    first.add(r.result_distance);
    alternate.add(r.alternate_distance);
    const double d1 = r.result_distance;
    ratio.add(d1 != 0.0 ? r.alternate_distance / d1 : 100.0);
    estimated.add(d1 != 0.0 ? std::max(0.0, r.alternate_distance_from_result - d1) / d1 : 100.0);
  }
  const double n = static_cast<double>(distance_log_.size());
  std::ostringstream out;
  out << "SUMMARY of distances :\n\n";
  out << "distance of first match: average= " << first.average(n) << " std dev = " << first.deviation(n) << '\n';
  out << "distance of first alternate: average= " << alternate.average(n) << " std dev = " << alternate.deviation(n)
      << '\n';
  out << "distance ratio: average= " << ratio.average(n) << " std dev = " << ratio.deviation(n) << '\n';
  out << "estimated distance ratio: average= " << estimated.average(n) << " std dev = " << estimated.deviation(n)
      << "\n\n";
  out << "list of all logs....\n";
  for (const auto& r : distance_log_) {
    out << "result = ";
    common::stream_extended_unicode(out, r.result);
    out << " distance = " << r.result_distance << " alterante = ";
    common::stream_extended_unicode(out, r.alternate);
    out << " distance of alterante = " << r.alternate_distance
        << " alternate distance from result = " << r.alternate_distance_from_result
        << " nbIterations = " << r.nb_iterations << " iteration at which best elem was found = " << r.best_iteration
        << " ratio at which the best elemWas found = " << r.best_ratio << '\n';
  }
  write_pairs(out, "<th> local distance </th> <th> distance to ref </th>", local_distances_log_);
  write_pairs(out, "<th> fast dist </th> <th> accurate dist </th>", fast_accurate_distances_log_);
  return out.str();
}

void FeatureBasedSingleCharRecognizer::write_distance_summary() const {
  common::FileOutputStream out(boost::iostreams::easy_file_sink<char>(
      debug_log_dir_ / "feature_based_single_char_recognizer_log.txt", std::ios_base::out));
  out << distance_summary();
  out.flush();
}

}  // namespace ocr
