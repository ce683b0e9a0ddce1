// Tests of the XML text escaping and unescaping.
#include "foundation/text/xml_text.h"

#include <gtest/gtest.h>

namespace common {
namespace {

struct XmlCase {
  std::string in;
  int line_length;
  std::string out;
};

// A break comes once more than line_length source bytes have been taken and more text follows.
// With 2, "abcdef" becomes "abc\ndef", with no break at the end. Zero and negative lengths turn
// breaking off, and the apostrophe is not escaped.
TEST(FilterForXml, EscapesAndBreaksLines) {
  const XmlCase cases[] = {
      {"a<b", 0, "a&lt;b"},
      {"it's", 0, "it's"},
      {"\"&<>", 0, "&quot;&amp;&lt;&gt;"},
      {"a\nb", 0, "a\nb"},
      {"", 3, ""},
      {"abcdef", 2, "abc\ndef"},
      {"abcdefg", 2, "abc\ndef\ng"},
      {"abc", 3, "abc"},
      {"abcd", 3, "abcd"},
      {"abcde", 3, "abcd\ne"},
      // The count is on source bytes, whatever was appended for them.
      {"<<<<", 1, "&lt;&lt;\n&lt;&lt;"},
      // A multi-byte character may be split by a break.
      {"a\xE3\x81\x82", 1, "a\xE3\n\x81\x82"},
      {"abcdef", -1, "abcdef"},
  };
  for (const XmlCase& c : cases) EXPECT_EQ(filter_for_xml(c.in, c.line_length), c.out) << c.in;
}

// The report goes to standard output and lists the bytes in decimal, 60 for '<' and 255 for 0xFF.
// It does not stop the escaping.
TEST(FilterForXml, ReportsTextThatIsNotUtf8AndStillEscapesIt) {
  testing::internal::CaptureStdout();
  const std::string out = filter_for_xml("<\xFF", 0);
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "&lt;\xFF");
  EXPECT_EQ(report,
            "error in filter_for_xml with text: <\xFF\n60\n255\ntext is found NOT to be utf8\n");

  testing::internal::CaptureStdout();
  filter_for_xml("caf\xC3\xA9", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // A NUL byte does not hide what follows it.
  testing::internal::CaptureStdout();
  // The explicit length of 3 is needed because building the string from the literal alone would
  // stop at the NUL.
  EXPECT_EQ(filter_for_xml(std::string("a\0\xFF", 3), 0), std::string("a\0\xFF", 3));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("text is found NOT to be utf8"),
            std::string::npos);
  testing::internal::CaptureStdout();
  filter_for_xml(std::string("a\0b", 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Decoded text is not scanned again, so "&amp;lt;" stops at "&lt;". In "&lt;ab" with length 2 the
// entity counts as 4 bytes, which already exceeds 2, so the break falls right after '<'.
TEST(UnfilterForXml, DecodesOneLevelAndPassesUnknownEntities) {
  const XmlCase cases[] = {
      {"&amp;lt;", 0, "&lt;"},
      {"&lt;a&gt; &quot;b&quot; &apos;c&apos;", 0, "<a> \"b\" 'c'"},
      {"&nbsp;", 0, "&nbsp;"},
      {"x &", 0, "x &"},
      {"&am", 0, "&am"},
      {"&LT;", 0, "&LT;"},
      {"&&amp;", 0, "&&"},
      {"abcdef", 2, "abc\ndef"},
      // An entity counts its source bytes.
      {"&lt;ab", 2, "<\nab"},
      {"", 2, ""},
  };
  for (const XmlCase& c : cases) EXPECT_EQ(unfilter_for_xml(c.in, c.line_length), c.out) << c.in;
}

// Length 0 matters here, since unfiltering would keep any line breaks that filtering had added.
// "&amp;" passes through "&amp;amp;" and comes back because only one level is decoded.
TEST(XmlText, UnfilterUndoesFilter) {
  const std::string texts[] = {"", "plain", "a<b>&\"c\"'d'", "&amp;", "\xE4\xB8\xAD&\xE6\x96\x87"};
  for (const std::string& text : texts) EXPECT_EQ(unfilter_for_xml(filter_for_xml(text, 0), 0), text);
}

}  // namespace
}  // namespace common
