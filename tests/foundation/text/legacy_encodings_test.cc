// Tests of the legacy Asian encodings: known mappings of every table, each
// place where a table departs from its code page, and the failures.
#include "foundation/text/legacy_encodings.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

struct MappingCase {
  uint32_t encoding;
  uint16_t code;
  ExtendedUnicode expected;
};

TEST(LegacyEncodings, KnownMappings) {
  const MappingCase cases[] = {
      {0, 0x4E2D, {0x4E2D, 0}},
      {0, 0x0000, {0x0000, 0}},
      // JIS X 0208 as published: row/cell codes, 0x2140 is the reverse solidus.
      {1, 0x2422, {0x3042, 0}},
      {1, 0x2140, {0x005C, 0}},
      {1, 0x2121, {0x3000, 0}},
      {1, 0x3021, {0x4E9C, 0}},
      {1, 0x7426, {0x7199, 0}},
      {1, 0x7427, {0x0000, 0}},
      {1, 0x2180, {0x0000, 0}},
      {1, 0x2120, {0x0000, 0}},
      {1, 0x21A1, {0x0000, 0}},  // a trail byte of EUC-JP form is not a cell
      // JIS with vertical forms.
      {3, 0x2248, {0x30FC, 1}},
      {3, 0x226E, {0xFE35, 0}},
      {3, 0x226F, {0xFE36, 0}},
      {3, 0x235B, {0xFE3F, 0}},  // the remapped 0x2152 is U+3008
      {3, 0x235F, {0xFE41, 0}},  // the remapped 0x2156 is U+300C
      {3, 0x2422, {0x3042, 0}},
      {3, 0x213C, {0x30FC, 0}},  // not remapped: the plain value
      // Shift-JIS (code page 932).
      {2, 0x0041, {0x0041, 0}},
      {2, 0x005C, {0x005C, 0}},
      {2, 0x00A1, {0xFF61, 0}},
      {2, 0x00B1, {0xFF71, 0}},
      {2, 0x00DF, {0xFF9F, 0}},
      {2, 0x0080, {0x0000, 0}},
      {2, 0x00A0, {0x0000, 0}},
      {2, 0x00FD, {0x0000, 0}},
      {2, 0x00FF, {0x0000, 0}},
      {2, 0x829F, {0x3041, 0}},
      {2, 0x889F, {0x4E9C, 0}},
      {2, 0x8740, {0x2460, 0}},  // NEC row 13
      {2, 0xFA40, {0x2170, 0}},  // IBM extension
      {2, 0xF040, {0x0000, 0}},  // user-defined area
      {2, 0xF9FC, {0x0000, 0}},
      {2, 0x8100, {0x0000, 0}},
      // KS C 5601 / Unified Hangul Code (code page 949).
      {4, 0x0041, {0x0041, 0}},
      {4, 0x00A1, {0x0000, 0}},
      {4, 0x0080, {0x0000, 0}},
      {4, 0xB0A1, {0xAC00, 0}},
      {4, 0x8141, {0xAC02, 0}},
      {4, 0xC8FE, {0xD79D, 0}},
      // GB 2312 / GBK (code page 936).
      {5, 0x0080, {0x20AC, 0}},
      {5, 0x0041, {0x0041, 0}},
      {5, 0xB0A1, {0x554A, 0}},
      {5, 0xD6D0, {0x4E2D, 0}},
      {5, 0x8140, {0x4E02, 0}},
      {5, 0x0081, {0x0000, 0}},  // single bytes above 0x80 are not characters
      {5, 0x00FF, {0x0000, 0}},
      // Big5 (code page 950).
      {6, 0xA440, {0x4E00, 0}},
      {6, 0x0041, {0x0041, 0}},
      {6, 0x0080, {0x0000, 0}},
      {6, 0x00A1, {0x0000, 0}},
      {6, 0xA140, {0x3000, 0}},
      {6, 0xC6A1, {0x0000, 0}},
      {6, 0xC6FE, {0x0000, 0}},
      {6, 0xC740, {0x0000, 0}},
      {6, 0xC77E, {0x0000, 0}},
      {6, 0xC7A1, {0x0000, 0}},
      {6, 0xC7FC, {0x0000, 0}},
      {6, 0xC6A0, {0x0000, 0}},
      {6, 0xC67E, {0x7C72, 0}},  // the last code before the area that gives 0
      {6, 0xC940, {0x4E42, 0}},
      // Single-byte Arabic (code page 1256); the lead byte is ignored.
      {7, 0x00C7, {0x0627, 0}},
      {7, 0x12C7, {0x0627, 0}},
      {7, 0x0041, {0x0041, 0}},
      {7, 0x0080, {0x20AC, 0}},
      // Encodings 8 and above.
      {8, 0x2422, {0x0000, 0}},
      {9, 0x0041, {0x0000, 0}},
  };
  for (const MappingCase& c : cases) {
    EXPECT_EQ(legacy_to_extended_unicode(c.encoding, c.code), c.expected)
        << "encoding " << c.encoding << " code 0x" << std::hex << c.code;
    EXPECT_EQ(legacy_code_to_unicode(c.encoding, c.code), c.expected.unicode);
  }
}

TEST(LegacyEncodings, JisCodeWithoutPageThrowsTheCodeInDecimal) {
  const struct {
    uint32_t encoding;
    uint16_t code;
    std::string message;
  } cases[] = {
      {1, 0x2921, "error caracter conversion from JIS to unicode failed. original code was: 10529"},
      {1, 0x0041, "error caracter conversion from JIS to unicode failed. original code was: 65"},
      {3, 0x7521, "error caracter conversion from JIS to unicode failed. original code was: 29985"},
  };
  for (const auto& c : cases) {
    try {
      legacy_to_extended_unicode(c.encoding, c.code);
      ADD_FAILURE() << "no failure for " << c.code;
    } catch (const std::string& message) {
      EXPECT_EQ(message, c.message);
    }
  }
}

TEST(LegacyEncodings, DoubleByteCodeWithoutPageThrowsTheTableText) {
  const struct {
    uint32_t encoding;
    uint16_t code;
    const char* message;
  } cases[] = {
      {2, 0xA140, "error caracter conversion from SJIS to unicode failed"},
      {2, 0xFD40, "error caracter conversion from SJIS to unicode failed"},
      {4, 0x8041, "error caracter conversion from KSC to unicode failed"},
      {4, 0xFF41, "error caracter conversion from KSC to unicode failed"},
      {5, 0xFFA1, "error caracter conversion from BG to unicode failed"},
      {6, 0x4041, "error caracter conversion from BIG5 to unicode failed"},
  };
  for (const auto& c : cases) {
    try {
      legacy_to_extended_unicode(c.encoding, c.code);
      ADD_FAILURE() << "no failure for " << c.code;
    } catch (const char* message) {
      EXPECT_STREQ(message, c.message);
    }
    EXPECT_THROW(legacy_code_to_unicode(c.encoding, c.code), const char*);
  }
}

TEST(LegacyEncodings, PageIndexesNumberPagesInLeadByteOrder) {
  const uint8_t* indexes[] = {internal::kJisIndex, internal::kSjisIndex, internal::kKscIndex,
                              internal::kGbIndex, internal::kBig5Index};
  const int page_counts[] = {77, 61, 127, 127, 127};
  for (int t = 0; t < 5; ++t) {
    int next = 1;
    for (int lead = 0; lead < 256; ++lead) {
      if (indexes[t][lead] != 0) {
        EXPECT_EQ(indexes[t][lead], next++) << t << " " << lead;
      }
    }
    EXPECT_EQ(next - 1, page_counts[t]) << t;
  }
}

}  // namespace
}  // namespace common
