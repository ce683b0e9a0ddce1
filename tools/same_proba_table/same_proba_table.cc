// Building the same-probability table: the decomposition graph of
// UnicodeData.txt, its components by union-find, and the entries in bucket
// order (see same_proba_table.h).
#include "tools/same_proba_table/same_proba_table.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundation/text/character_classes.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace same_proba_table {
namespace {

// Compatibility forms whose glyph is a different design from their target:
// the long s, the Greek symbol forms (curly theta, pi, kappa, ...), the
// circled postal mark, and the dashed, wavy and centred lines.
bool drawn_differently(uint32_t c) {
  return c == 0x017F || (c >= 0x03D0 && c <= 0x03FF) || c == 0x3036 || (c >= 0xFE49 && c <= 0xFE4F) ||
         c == 0xFE34;
}

// Forms drawn like a character but not written for it in running text: the
// CJK and Kangxi radicals (U+2E80-U+2FDF, drawn as their ideographs) and the
// conjoining Hangul jamo (U+1100-U+11FF, drawn as the compatibility
// letters). Their codes lie below the character's own, so in one group they
// would come first on every tie and a page's ideograph or letter would read
// as the radical or the conjoining jamo.
bool not_a_text_form(uint32_t c) { return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x1100 && c <= 0x11FF); }

// General categories that have no glyph of their own to recognise.
bool without_glyph(const std::string& category) {
  return category == "Zs" || category == "Zl" || category == "Zp" || category == "Cc" || category == "Cs" ||
         category == "Co" || category == "Cn";
}

enum class EdgeKind { kWidth, kCompat, kVertical };

struct Edge {
  uint16_t from;
  uint16_t to;
  EdgeKind kind;
};

// Node index of a character: 2 x code + rotated, as the table's own hash.
constexpr std::size_t kNodes = 2 * 0x10000;
std::size_t node_of(uint16_t code, bool rotated) { return 2u * code + (rotated ? 1u : 0u); }

class UnionFind {
 public:
  UnionFind() : parent_(kNodes) { std::iota(parent_.begin(), parent_.end(), 0u); }
  std::size_t find(std::size_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void join(std::size_t a, std::size_t b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::size_t> parent_;
};

// The components of two or more members, each in character order, ordered
// by their first character.
std::vector<Group> collect_groups(UnionFind& sets, const std::vector<bool>& member) {
  std::map<std::size_t, Group> by_root;
  for (std::size_t node = 0; node < kNodes; ++node) {
    if (!member[node]) continue;
    by_root[sets.find(node)].push_back({static_cast<uint16_t>(node / 2), static_cast<uint8_t>(node % 2)});
  }
  std::vector<Group> groups;
  for (auto& [root, group] : by_root) {
    if (group.size() < 2) continue;
    std::sort(group.begin(), group.end());
    groups.push_back(std::move(group));
  }
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.front() < b.front(); });
  return groups;
}

[[noreturn]] void fail_at(std::size_t line, const std::string& what) {
  throw std::runtime_error("UnicodeData line " + std::to_string(line) + ": " + what);
}

bool parse_code(const std::string& text, uint32_t& code) {
  if (text.empty() || text.size() > 6) return false;
  code = 0;
  for (char ch : text) {
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else {
      return false;
    }
    code = code * 16 + static_cast<uint32_t>(digit);
  }
  return code <= 0x10FFFF;
}

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t semicolon = line.find(';', start);
    fields.push_back(line.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  return fields;
}

// The edge of one record's decomposition, if it makes one.
bool edge_of(uint32_t code, const std::string& decomposition, std::size_t line, Edge& edge) {
  if (decomposition.empty() || code > 0xFFFF) return false;
  std::string tag;
  std::string target_text = decomposition;
  if (decomposition[0] == '<') {
    const std::size_t close = decomposition.find("> ");
    if (close == std::string::npos) fail_at(line, "malformed decomposition \"" + decomposition + "\"");
    tag = decomposition.substr(1, close - 1);
    target_text = decomposition.substr(close + 2);
  }
  if (target_text.find(' ') != std::string::npos) return false;  // several characters
  uint32_t target = 0;
  if (!parse_code(target_text, target)) fail_at(line, "malformed decomposition \"" + decomposition + "\"");
  if (target > 0xFFFF) return false;
  EdgeKind kind;
  if (tag == "wide" || tag == "narrow") {
    kind = EdgeKind::kWidth;
  } else if (tag.empty()) {
    return false;  // a canonical singleton: normalisation replaces it by its target
  } else if (tag == "compat" || tag == "small" || tag == "noBreak") {
    kind = EdgeKind::kCompat;
  } else if (tag == "vertical") {
    kind = EdgeKind::kVertical;
  } else {
    return false;
  }
  if (drawn_differently(code) || not_a_text_form(code) || not_a_text_form(target)) return false;
  edge = {static_cast<uint16_t>(code), static_cast<uint16_t>(target), kind};
  return true;
}

// Hands every record of the database to visit(line number, code point,
// fields), in file order; throws on a malformed record or a read error.
template <class Visit>
void for_each_record(std::istream& unicode_data, Visit visit) {
  std::string line;
  std::size_t line_number = 0;
  while (std::getline(unicode_data, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = split_fields(line);
    if (fields.size() != 15) {
      fail_at(line_number, "expected 15 fields separated by ';', found " + std::to_string(fields.size()));
    }
    uint32_t code = 0;
    if (!parse_code(fields[0], code)) fail_at(line_number, "malformed code point \"" + fields[0] + "\"");
    visit(line_number, code, fields);
  }
  if (unicode_data.bad()) throw std::runtime_error("UnicodeData: read error after line " + std::to_string(line_number));
}

// The edges of the database whose two ends have a glyph: a first pass over
// the records gives the categories (a target's own record may come after its
// variant's) and the candidate edges.
std::vector<Edge> read_edges(std::istream& unicode_data) {
  std::vector<std::string> category(0x10000);
  std::vector<Edge> edges;
  int64_t range_start = -1;
  for_each_record(unicode_data, [&](std::size_t line_number, uint32_t code, const std::vector<std::string>& fields) {
    if (code > 0xFFFF) return;
    category[code] = fields[2];
    // A range is two records, its first and its last code point.
    const std::string& name = fields[1];
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
      range_start = code;
    } else if (name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0) {
      if (range_start < 0 || static_cast<uint32_t>(range_start) > code) {
        fail_at(line_number, "range without its first record");
      }
      for (uint32_t c = static_cast<uint32_t>(range_start); c <= code; ++c) category[c] = fields[2];
      range_start = -1;
    }
    Edge edge{};
    if (edge_of(code, fields[5], line_number, edge)) edges.push_back(edge);
  });
  // An unassigned target (empty category) has no glyph either.
  edges.erase(std::remove_if(edges.begin(), edges.end(),
                             [&](const Edge& e) {
                               return without_glyph(category[e.from]) || without_glyph(category[e.to]) ||
                                      category[e.to].empty() || e.from == e.to;
                             }),
              edges.end());
  return edges;
}

// A vertical presentation form of a character that turns in vertical text.
bool is_turned_form(const Edge& e) {
  return e.kind == EdgeKind::kVertical && common::is_rotated_in_vertical_text(static_cast<char16_t>(e.to));
}

std::vector<Group> variant_groups(const std::vector<Edge>& edges) {
  UnionFind sets;
  std::vector<bool> member(kNodes, false);
  auto join = [&](uint16_t a, bool a_rotated, uint16_t b, bool b_rotated) {
    const std::size_t x = node_of(a, a_rotated), y = node_of(b, b_rotated);
    sets.join(x, y);
    member[x] = member[y] = true;
  };
  for (const Edge& e : edges) {
    if (is_turned_form(e)) continue;  // lent one way (read_turned_vertical_forms)
    join(e.from, false, e.to, false);
    // A vertical form is upright by nature; the others turn with their target.
    if (e.kind != EdgeKind::kVertical) join(e.from, true, e.to, true);
  }
  return collect_groups(sets, member);
}

std::vector<GlyphPair> turned_vertical_forms(const std::vector<Edge>& edges) {
  std::vector<GlyphPair> pairs;
  for (const Edge& e : edges) {
    if (is_turned_form(e)) pairs.emplace_back(static_cast<char16_t>(e.from), static_cast<char16_t>(e.to));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

std::vector<Group> read_variant_groups(std::istream& unicode_data) {
  return variant_groups(read_edges(unicode_data));
}

std::vector<GlyphPair> read_turned_vertical_forms(std::istream& unicode_data) {
  return turned_vertical_forms(read_edges(unicode_data));
}

namespace {

// Runs the reader of a stream on the file, its failures named by the path.
template <class Read>
auto read_database_file(const std::filesystem::path& unicode_data, Read read) {
  std::ifstream in(unicode_data, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open the Unicode character database " + unicode_data.string() +
                             " (Debian package unicode-data)");
  }
  try {
    return read(in);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(unicode_data.string() + ": " + e.what());
  }
}

}  // namespace

std::vector<Group> read_variant_groups(const std::filesystem::path& unicode_data) {
  return read_database_file(unicode_data, [](std::istream& in) { return read_variant_groups(in); });
}

std::vector<GlyphPair> read_turned_vertical_forms(const std::filesystem::path& unicode_data) {
  return read_database_file(unicode_data, [](std::istream& in) { return read_turned_vertical_forms(in); });
}

std::map<char16_t, std::string> read_character_names(std::istream& unicode_data) {
  std::map<char16_t, std::string> names;
  for_each_record(unicode_data, [&](std::size_t, uint32_t code, const std::vector<std::string>& fields) {
    // Ranges and controls are named in angle brackets.
    if (code > 0xFFFF || fields[1].empty() || fields[1].front() == '<') return;
    names.emplace(static_cast<char16_t>(code), fields[1]);
  });
  return names;
}

std::map<char16_t, std::string> read_character_names(const std::filesystem::path& unicode_data) {
  return read_database_file(unicode_data, [](std::istream& in) { return read_character_names(in); });
}

std::map<char16_t, std::u16string> read_letter_decompositions(std::istream& unicode_data) {
  std::map<char16_t, std::u16string> runs;
  for_each_record(unicode_data, [&](std::size_t line_number, uint32_t code, const std::vector<std::string>& fields) {
    const std::string& decomposition = fields[5];
    if (code > 0xFFFF || decomposition.empty() || decomposition[0] != '<') return;
    const std::size_t close = decomposition.find("> ");
    if (close == std::string::npos) fail_at(line_number, "malformed decomposition \"" + decomposition + "\"");
    std::u16string run;
    bool alphanumeric = false;
    std::size_t start = close + 2;
    while (start <= decomposition.size()) {
      const std::size_t space = std::min(decomposition.find(' ', start), decomposition.size());
      uint32_t c = 0;
      if (!parse_code(decomposition.substr(start, space - start), c)) {
        fail_at(line_number, "malformed decomposition \"" + decomposition + "\"");
      }
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!letter && c != '.') return;
      alphanumeric = alphanumeric || letter;
      run.push_back(static_cast<char16_t>(c));
      start = space + 1;
    }
    if (run.size() >= 2 && alphanumeric) runs.emplace(static_cast<char16_t>(code), run);
  });
  return runs;
}

std::map<char16_t, std::u16string> read_letter_decompositions(const std::filesystem::path& unicode_data) {
  return read_database_file(unicode_data, [](std::istream& in) { return read_letter_decompositions(in); });
}

std::vector<Group> join_pairs(const std::vector<Group>& groups, const std::vector<GlyphPair>& pairs) {
  UnionFind sets;
  std::vector<bool> member(kNodes, false);
  for (const Group& group : groups) {
    for (const common::ExtendedUnicode& c : group) {
      const std::size_t node = node_of(c.unicode, c.is_rotated != 0);
      sets.join(node_of(group.front().unicode, group.front().is_rotated != 0), node);
      member[node] = true;
    }
  }
  for (const auto& [a, b] : pairs) {
    if (a == b) continue;
    for (const bool rotated : {false, true}) {
      sets.join(node_of(a, rotated), node_of(b, rotated));
      member[node_of(a, rotated)] = member[node_of(b, rotated)] = true;
    }
  }
  return collect_groups(sets, member);
}

std::vector<ocr::SameProbaEntry> unordered_entries(const std::vector<Group>& groups,
                                                   const std::vector<LentPair>& lent,
                                                   const std::vector<GlyphPair>& turned_forms) {
  std::vector<ocr::SameProbaEntry> entries;
  std::map<common::ExtendedUnicode, std::size_t> group_of;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const common::ExtendedUnicode& key : groups[g]) {
      entries.push_back({key, groups[g]});
      group_of.emplace(key, g);
    }
  }
  std::map<common::ExtendedUnicode, std::size_t> entry_of;
  for (std::size_t i = 0; i < entries.size(); ++i) entry_of.emplace(entries[i].key, i);
  // The groups as given: a lender that also borrows lends its own group only.
  const auto own_group = [&](const common::ExtendedUnicode& c) {
    const auto it = group_of.find(c);
    return it == group_of.end() ? Group{c} : groups[it->second];
  };
  const auto borrow = [&](const common::ExtendedUnicode& key, const common::ExtendedUnicode& lender) {
    auto it = entry_of.find(key);
    if (it == entry_of.end()) {
      it = entry_of.emplace(key, entries.size()).first;
      entries.push_back({key, {key}});  // a borrower in no group
    }
    std::vector<common::ExtendedUnicode>& list = entries[it->second].list;
    const Group borrowed = own_group(lender);
    list.insert(list.end(), borrowed.begin(), borrowed.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  };
  for (const auto& [borrower, lender] : lent) {
    if (borrower == lender) continue;
    for (const uint8_t rotated : {uint8_t{0}, uint8_t{1}}) borrow({borrower, rotated}, {lender, rotated});
  }
  for (const auto& [form, target] : turned_forms) borrow({form, 0}, {target, 1});
  return entries;
}

std::vector<ocr::SameProbaEntry> table_entries(const std::vector<Group>& groups, int32_t buckets) {
  return in_bucket_order(unordered_entries(groups), buckets);
}

std::vector<ocr::SameProbaEntry> in_bucket_order(std::vector<ocr::SameProbaEntry> entries, int32_t buckets) {
  if (buckets <= 0) throw std::runtime_error("a same-probability table needs at least one bucket");
  const auto bucket = [buckets](const ocr::SameProbaEntry& e) {
    return ocr::SameProbaTraits::hash(e.key) % static_cast<uint32_t>(buckets);
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const ocr::SameProbaEntry& a, const ocr::SameProbaEntry& b) {
    const uint32_t x = bucket(a), y = bucket(b);
    return x != y ? x < y : a.key < b.key;
  });
  return entries;
}

int32_t bucket_count_for(std::size_t nb_entries) {
  const auto is_prime = [](std::size_t n) {
    if (n < 2) return false;
    for (std::size_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) return false;
    }
    return true;
  };
  std::size_t n = std::max<std::size_t>(nb_entries, 2);
  while (!is_prime(n)) ++n;
  if (n > 0x7FFFFFFF) throw std::runtime_error("too many same-probability entries");
  return static_cast<int32_t>(n);
}

TableSummary write_same_proba_table(const std::filesystem::path& unicode_data,
                                    const std::vector<std::filesystem::path>& outputs,
                                    const std::vector<GlyphPair>& drawn_alike, const std::vector<LentPair>& lent) {
  if (outputs.empty()) throw std::runtime_error("no output file given");
  std::vector<dictionary_writer::Form> forms;
  for (const auto& output : outputs) {
    const std::string extension = output.extension().string();
    if (extension == ".bin") {
      forms.push_back(dictionary_writer::Form::kBinary);
    } else if (extension == ".xml") {
      forms.push_back(dictionary_writer::Form::kXml);
    } else {
      throw std::runtime_error(output.string() + ": the extension must be .bin or .xml");
    }
  }
  // One read of the database for the groups and the turned forms.
  const std::vector<Edge> edges = read_database_file(unicode_data, read_edges);
  const std::vector<Group> groups = join_pairs(variant_groups(edges), drawn_alike);
  TableSummary summary;
  summary.nb_groups = groups.size();
  std::vector<ocr::SameProbaEntry> entries = unordered_entries(groups, lent, turned_vertical_forms(edges));
  summary.nb_entries = entries.size();
  summary.buckets = bucket_count_for(summary.nb_entries);
  entries = in_bucket_order(std::move(entries), summary.buckets);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].has_parent_path()) std::filesystem::create_directories(outputs[i].parent_path());
    try {
      dictionary_writer::save(outputs[i], dictionary_writer::same_proba_bytes(entries, summary.buckets, forms[i]));
    } catch (const std::string& text) {
      throw std::runtime_error(text);
    }
  }
  return summary;
}

}  // namespace same_proba_table
