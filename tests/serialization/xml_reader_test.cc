// The XML text layer: header, element protocol, version attribute, line
// counting and leaf conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/serialization/reader_inputs.h"

namespace testing_classes {
namespace {

TEST(XmlHeader, ThreeLinesAreSkippedWhateverTheyHold) {
  XmlInput in("<a><b>1</b></a>\n\n\n<x>42</x>");
  // The line counter starts at 3 once the header is gone, which is why errors on the first body
  // line say "line = 3".
  EXPECT_EQ(in.reader.line_number(), 3u);
  int32_t value = 0;
  in.reader.read_int("x", value);
  EXPECT_EQ(value, 42);
}

TEST(XmlHeader, RootOnTheThirdLineIsSkippedWithTheHeader) {
  // The root's opening tag is swallowed: the int read then finds the closing
  // tag's text, which does not convert.
  XmlInput in("one\ntwo\n<x>42\n</x>\n");
  int32_t value = 0;
  EXPECT_NE(thrown_text([&] { in.reader.read_int("x", value); }), "");
}

TEST(XmlHeader, FewerThanThreeLinesFail) {
  const std::string text = "only\none line";
  common::FileReadBuffer buffer(text.data(), text.size());
  // The constructor itself throws, so the reader is built inside the lambda, where thrown_text can
  // turn the exception into its text.
  EXPECT_NE(thrown_text([&] { common::XmlReader reader(buffer); }).find("carriage return"), std::string::npos);
}

TEST(XmlVersion, AttributeTable) {
  struct Case {
    std::string tag;
    uint32_t parsed;
  };
  const Case cases[] = {
      {"<r version=\"5\">", 5},
      {"<r a=\"1\" version=\"5\" b=\"2\">", 5},
      {"<r>", 0xFFFFFFFFu},
      {"<r\tversion=\"5\">", 0xFFFFFFFFu},  // the pattern starts with a blank
      {"<r version=\"-3\">", 0xFFFFFFFDu},
      {"<r version=\"12\">", 12},
  };
  // parse_version_attribute works on the tag passed to it, so the body stays empty. A tag without
  // a version gives all bits set, and a negative one wraps: -3 becomes 2^32 - 3, or 0xFFFFFFFD.
  XmlInput in(xml_file(""));
  for (const auto& c : cases) EXPECT_EQ(in.reader.parse_version_attribute(c.tag), c.parsed) << c.tag;
}

TEST(XmlVersion, BodyVersionOfAnElement) {
  struct Case {
    std::string element;
    uint32_t version;
  };
  // begin_element turns both a missing and a negative version into 0, although
  // parse_version_attribute returns large values for them. A caller therefore cannot tell "no
  // version" from version 0.
  const Case cases[] = {
      {"<r version=\"5\"></r>", 5}, {"<r></r>", 0}, {"<r version=\"-3\"></r>", 0},
      {"<r version=\"0\"></r>", 0}, {"<r version=\"12\"></r>", 12}};
  for (const auto& c : cases) {
    XmlInput in(xml_file(c.element));
    EXPECT_EQ(in.reader.begin_element(), c.version) << c.element;
    in.reader.end_element();
  }
}

TEST(XmlVersion, MissingClosingQuoteFailsWithTheCastMessage) {
  // With no closing quote the value runs on to the end of the tag, so the text to convert is "5>"
  // and the cast fails. The two parts of the message join without a blank after the line number.
  XmlInput in(xml_file("<r version=\"5></r>"));
  EXPECT_EQ(thrown_text([&] { in.reader.begin_element(); }),
            "The utf8 string 5> , couldnt be casted line = 3"
            "bad lexical cast: source type value could not be interpreted as target ");
}

TEST(XmlText, ReadUntilCharAppendsTheDelimiter) {
  XmlInput in(xml_file("abc>rest"));
  // Starts non-empty to show that the text read is added to what is there, and that the delimiter
  // is kept.
  std::string text = "=";
  in.reader.read_until_char('>', text);
  EXPECT_EQ(text, "=abc>");
}

TEST(XmlText, ExpectCharMessages) {
  XmlInput in(xml_file(""));
  // The first argument says whether the character was found; the second only picks the wording,
  // with '\n' spelled out as "carriage return". Running out of data in read_until_char gives the
  // same message.
  EXPECT_EQ(thrown_text([&] { in.reader.expect_char(false, '>'); }), "error, expected >");
  EXPECT_EQ(thrown_text([&] { in.reader.expect_char(false, '\n'); }), "error, expected carriage return");
  EXPECT_EQ(thrown_text([&] { in.reader.expect_char(true, '>'); }), "");
  std::string text;
  EXPECT_EQ(thrown_text([&] { in.reader.read_until_char('>', text); }), "error, expected >");
}

TEST(XmlText, NamesAndClosingTagsAreNotCompared) {
  // Elements are matched by position: "one" closes as "two", and the asked name "classNames"
  // appears nowhere. The order of reads is thus all that ties a value to its field.
  XmlInput in(xml_file("<pair><one>ab</two><zzz>cd</x></other>"));
  std::pair<std::string, std::string> pair;
  in.reader.read_string_pair("classNames", pair);
  EXPECT_EQ(pair.first, "ab");
  EXPECT_EQ(pair.second, "cd");
}

TEST(XmlText, SelfClosingElementIsRefused) {
  // The y element holds a valid int, so a reader that stepped over the empty x and took the next
  // value would return 1 and fail this test.
  XmlInput in(xml_file("<x/><y>1</y>"));
  int32_t value;
  EXPECT_NE(thrown_text([&] { in.reader.read_int("x", value); }).find("closes itself"), std::string::npos);
}

TEST(XmlLines, CounterRules) {
  // Leaf text newlines are not counted; newlines between elements are; every
  // closed compound element adds one more.
  XmlInput in(xml_file("<a>\n<b>x\ny</b>\n</a>\n<c>bad</c>"));
  // The count is 3 after the header and becomes 4 with the newline after the opening tag of a. The
  // newline inside "x\ny" belongs to the leaf's text and leaves it at 4.
  in.reader.begin_element();
  std::string s;
  in.reader.read_string("b", s);
  EXPECT_EQ(s, "x\ny");
  EXPECT_EQ(in.reader.line_number(), 4u);  // the newline after <a>
  in.reader.end_element();
  EXPECT_EQ(in.reader.line_number(), 6u);  // the newline after </b>, plus one for </a>
  int32_t value;
  // The newline between the closing tag of a and the element c takes the count from 6 to 7, and
  // the failed conversion reports that number.
  const std::string text = thrown_text([&] { in.reader.read_int("c", value); });
  EXPECT_NE(text.find("line = 7"), std::string::npos) << text;
}

TEST(XmlLeaves, IntConversions) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // The whole text must be a decimal int with an optional sign; blanks on either side fail. The
  // limits are not symmetric: 2147483648 is one too many, while -2147483648 is the smallest
  // int32_t.
  const Case cases[] = {{"5", true, 5},          {"+5", true, 5},   {"-17", true, -17},
                        {" 5", false, 0},        {"5 ", false, 0},  {"2147483648", false, 0},
                        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
                        {"", false, 0},          {"0x10", false, 0}, {"1.0", false, 0}};
  for (const auto& c : cases) {
    XmlInput in(xml_file(std::string("<i>") + c.text + "</i>"));
    // 99 is not among the expected values, so a read that returns without storing anything cannot
    // pass as a success.
    int32_t value = 99;
    const std::string text = thrown_text([&] { in.reader.read_int("i", value); });
    if (c.ok) {
      EXPECT_EQ(text, "") << c.text;
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      // The offending text is quoted unchanged, so the empty case has two blanks in a row before
      // the comma.
      EXPECT_EQ(text, std::string("The utf8 string ") + c.text +
                          " , couldnt be casted line = 3bad lexical cast: source type value could not be "
                          "interpreted as target ")
          << c.text;
    }
  }
}

TEST(XmlLeaves, UnsignedNegatesModulo2To32) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // A minus sign is accepted and the value wraps, so -1 gives 2^32 - 1. A number of 2^32 or more
  // is refused rather than wrapped.
  const Case cases[] = {{"-1", true, 4294967295u}, {"4294967295", true, 4294967295u}, {"+3", true, 3},
                        {"4294967296", false, 0},  {"x", false, 0}};
  for (const auto& c : cases) {
    XmlInput in(xml_file(std::string("<u>") + c.text + "</u>"));
    uint32_t value = 0;
    const std::string text = thrown_text([&] { in.reader.read_unsigned("u", value); });
    EXPECT_EQ(text.empty(), c.ok) << c.text << " " << text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(XmlLeaves, BoolConversions) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  // Leading zeros and a plus sign are allowed as long as the number is 0 or 1. A minus is accepted
  // only before zero: "-0" is false, but "-1" fails.
  const Case cases[] = {{"1", true, true},  {"01", true, true},  {"+1", true, true}, {"-0", true, false},
                        {"00", true, false}, {"0", true, false}, {"-1", false, false}, {"2", false, false},
                        {"true", false, false}, {"", false, false}, {"10", false, false}, {"+", false, false}};
  for (const auto& c : cases) {
    XmlInput in(xml_file(std::string("<b>") + c.text + "</b>"));
    // Starts as the opposite of the expected value, so a read that stores nothing is noticed.
    bool value = !c.value;
    const std::string text = thrown_text([&] { in.reader.read_bool("b", value); });
    EXPECT_EQ(text.empty(), c.ok) << c.text << " " << text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(XmlLeaves, DoubleConversions) {
  struct Case {
    const char* text;
    bool ok;
    double value;  // nan stands for any not-a-number
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The names for not-a-number and infinity are accepted in more than one spelling. A number must
  // be complete and use up the text: "1e" lacks its exponent digits and "1.5x" has a character
  // left over.
  const Case cases[] = {{"1.5", true, 1.5},   {"-2e3", true, -2000}, {"nan", true, nan}, {"NaN", true, nan},
                        {"inf", true, inf},   {"-Infinity", true, -inf}, {"1e", false, 0}, {"1.5x", false, 0},
                        {"", false, 0},       {"+", false, 0},       {"0.1", true, 0.1}};
  for (const auto& c : cases) {
    XmlInput in(xml_file(std::string("<d>") + c.text + "</d>"));
    double value = 0;
    const std::string text = thrown_text([&] { in.reader.read_double("d", value); });
    EXPECT_EQ(text.empty(), c.ok) << c.text << " " << text;
    if (!c.ok) continue;
    // A NaN never compares equal, not even to itself, so EXPECT_EQ would fail for the correct
    // result.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value)) << c.text;
    } else {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(XmlLeaves, StringsDecodeEntities) {
  // The three bytes E4 B8 AD are the UTF-8 form of U+4E2D and become a single 16-bit unit. A path
  // has its text one level deeper than a string, in an element of its own.
  XmlInput in(xml_file("<s>&lt;b&gt;</s><w>&amp;\xE4\xB8\xAD</w><p><path>dir/&quot;f&quot;</path></p>"));
  std::string s;
  std::u16string w;
  std::filesystem::path p;
  in.reader.read_string("s", s);
  in.reader.read_wstring("w", w);
  in.reader.read_path("p", p);
  EXPECT_EQ(s, "<b>");
  EXPECT_EQ(w, std::u16string(u"&\u4E2D"));
  EXPECT_EQ(p.string(), "dir/\"f\"");
}

TEST(XmlLeaves, MalformedUtf8InAWideStringFails) {
  // 0xC3 opens a two-byte UTF-8 sequence, but the leaf's text ends before the second byte.
  XmlInput in(xml_file("<w>\xC3</w>"));
  std::u16string w;
  EXPECT_EQ(thrown_text([&] { in.reader.read_wstring("w", w); }),
            "The string you want to decode does not fit with utf8 norm");
}

TEST(XmlCompound, BoxIdLanguageAndVectors) {
  XmlInput in(xml_file(
      "<box><min><x>1</x><y>2</y></min><max><x>30</x><y>40</y></max></box>\n"
      "<id><id>-1</id></id>\n"
      "<lang version=\"3\"><tag>ARABIC</tag></lang>\n"
      "<v><size_vect>3</size_vect><a>1</a><b>2</b><c>3</c></v>\n"
      "<e><size_vect>0</size_vect></e>\n"
      "<after>9</after>"));
  Box box;
  int32_t id = 0, after = 0;
  common::LanguageTag language;
  // e starts with an element in it, so the empty result shows that reading a vector replaces the
  // old contents.
  std::vector<int32_t> v, e = {5};
  in.reader.read_box("box", box);
  in.reader.read_id("id", id);
  in.reader.read_language("lang", language);
  in.reader.read("v", v);
  in.reader.read("e", e);
  // Reads the right value only if each compound read before it consumed its element up to the
  // closing tag, the empty vector included.
  in.reader.read_int("after", after);
  EXPECT_EQ(box, (Box{30, 40, 1, 2}));
  EXPECT_EQ(id, -1);
  EXPECT_EQ(language, common::ARABIC);
  EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(after, 9);
}

TEST(XmlCompound, ImpossibleVectorCountIsRefused) {
  // The count is below 2^32, so it is a valid unsigned number, but as doubles it would need 32 GB.
  // The refusal must come from the count and not from a failed conversion, hence the check for
  // "does not fit".
  XmlInput in(xml_file("<v><size_vect>4000000000</size_vect><item>1</item></v>"));
  std::vector<double> v;
  EXPECT_NE(thrown_text([&] { in.reader.read("v", v); }).find("does not fit"), std::string::npos);
}

TEST(XmlCompound, DataEndingInsideAnElementFails) {
  // The data stops in the leaf's text, in an opening tag, in a closing tag, after the first of two
  // vector items, and before any element at all.
  const char* cases[] = {"<i>12", "<i", "<i>1</i", "<v><size_vect>2</size_vect><item>1</item>", "  "};
  for (const char* body : cases) {
    XmlInput in(xml_file(body));
    std::vector<int32_t> v;
    int32_t i;
    const std::string text = thrown_text([&] {
      // The same loop covers both kinds of read; the body's own text decides which one fits it.
      if (std::string(body).find("size_vect") != std::string::npos) {
        in.reader.read("v", v);
      } else {
        in.reader.read_int("i", i);
      }
    });
    EXPECT_NE(text, "") << body;
  }
}

}  // namespace
}  // namespace testing_classes
