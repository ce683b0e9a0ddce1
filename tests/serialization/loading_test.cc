// Loading a whole file: both forms of one object graph, the choice of form by
// extension, the twin fallback, and the codes of every failure.
#include <gtest/gtest.h>

#include <fstream>

#include "serialization/resource_loading.h"
#include "tests/serialization/reader_inputs.h"
#include "tests/serialization/sample_graph.h"

namespace testing_classes {
namespace {

namespace fs = std::filesystem;

// Writes files into a directory made for the running test, loads them, and checks either the
// resulting object graph or the code and text of the error. SetUp registers the test classes
// before any load, because a file names its classes and the loader looks them up. One graph writer
// feeds both forms, so expect_sample can judge a binary and an XML load alike. The prefix test
// goes below the loading entry and reads from a buffer in memory, where errors are still plain
// strings rather than BasicException.
class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_classes();
    // The test's own name is part of the path, so tests run in parallel processes do not remove
    // each other's files.
    dir_ = fs::path(ASIAN_BINARY_DIR) / "serialization_loading_test" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run must go, since several tests depend on a name being absent.
    // With no such directory remove_all does nothing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test loads it. Binary mode keeps bytes that look like line feeds unchanged on every
    // platform, and an existing file is truncated.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string binary_sample() {
    resource_writer::BinaryWriter w;
    write_sample_graph(w);
    return w.bytes();
  }
  static std::string xml_sample() {
    resource_writer::XmlWriter w;
    write_sample_graph(w);
    return w.bytes();
  }
  fs::path dir_;
};

// A failed ASSERT leaves this function alone; the calling test continues with its next statement.
// The null checks use ASSERT because the lines after them dereference the pointer.
void expect_sample(const std::shared_ptr<Engine>& engine) {
  ASSERT_NE(engine, nullptr);
  auto* root = dynamic_cast<Holder*>(engine.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->late, 99);
  auto leaf = std::dynamic_pointer_cast<Leaf>(root->child);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(*leaf, sample_leaf());
  // One object, read once: child, plain and the last vector entry.
  EXPECT_EQ(root->plain, leaf);
  ASSERT_EQ(root->children.size(), 4u);
  EXPECT_EQ(root->children[3], root->child);
  // The four owners are root->child, root->plain, root->children[3] and the local leaf. A reader
  // that still held the object would make it five.
  EXPECT_EQ(leaf.use_count(), 4);  // the reader's table is gone
  auto second = std::dynamic_pointer_cast<Leaf>(root->children[0]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->number, 2);
  EXPECT_EQ(second->read_version, 0u);
  auto nested = std::dynamic_pointer_cast<Holder>(root->children[1]);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->child, nullptr);
  EXPECT_EQ(nested->late, 5);
  // A null entry keeps its place in the vector, so the shared leaf after it stays at index 3.
  EXPECT_EQ(root->children[2], nullptr);
}

TEST_F(Loading, BothFormsReadToEqualObjects) {
  std::shared_ptr<Engine> from_binary, from_xml;
  common::load_from_file(from_binary, "ocr_engine", write("engine.bin", binary_sample()));
  common::load_from_file(from_xml, "ocr_engine", write("engine.xml", xml_sample()));
  expect_sample(from_binary);
  expect_sample(from_xml);
  // Indices are per file: the same index in two files gives two objects.
  EXPECT_NE(dynamic_cast<Holder*>(from_binary.get())->child, dynamic_cast<Holder*>(from_xml.get())->child);
}

TEST_F(Loading, TwinExtensionFallback) {
  write("only_bin.bin", binary_sample());
  write("only_xml.xml", xml_sample());
  std::shared_ptr<Engine> a, b;
  // The form has to follow the file that was found, not the name that was asked for: only_bin.xml
  // leads to binary bytes, which must not be parsed as XML.
  common::load_from_file(a, "ocr_engine", dir_ / "only_bin.xml");
  common::load_from_file(b, "ocr_engine", dir_ / "only_xml.bin");
  expect_sample(a);
  expect_sample(b);
  EXPECT_EQ(common::find_with_other_extension(dir_ / "only_bin.xml"), dir_ / "only_bin.bin");
  // With neither twin present the path comes back unchanged.
  EXPECT_EQ(common::find_with_other_extension(dir_ / "missing.xml"), dir_ / "missing.xml");
  // A file that exists under its own name wins over its twin.
  write("both.xml", xml_sample());
  // The twin is left empty because the lookup is about names; its content plays no part.
  write("both.bin", "");
  EXPECT_EQ(common::find_with_other_extension(dir_ / "both.xml"), dir_ / "both.xml");
}

TEST_F(Loading, ExtensionIsExactAndCaseSensitive) {
  struct Case {
    const char* name;
    const char* extension;
  };
  // All four files hold a valid binary sample, so the name alone can cause the refusal. An empty
  // extension leaves two spaces side by side in the message.
  const Case cases[] = {{"engine.XML", ".XML"}, {"engine.BIN", ".BIN"}, {"engine", ""}, {"engine.txt", ".txt"}};
  for (const auto& c : cases) {
    const fs::path path = write(c.name, binary_sample());
    std::shared_ptr<Engine> engine;
    try {
      common::load_from_file(engine, "ocr_engine", path);
      ADD_FAILURE() << c.name;
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), -10007);
      EXPECT_EQ(e.message(), "error while loading file: " + path.string() + " extention " + c.extension +
                                 " is not supported, supported extensions are 'bin' and 'xml'");
    }
  }
}

TEST_F(Loading, MissingFileAndDirectoryPassTheBufferText) {
  std::shared_ptr<Engine> engine;
  const fs::path missing = dir_ / "missing.bin";
  // thrown_text catches strings, so this also requires the error to arrive as the buffer's own
  // text, without the wrapping that errors found during reading receive.
  EXPECT_EQ(thrown_text([&] { common::load_from_file(engine, "ocr_engine", missing); }),
            "FileReadBuffer : file not found - " + missing.string());
  // The path exists here but is a directory, and it must be reported just like a missing file.
  fs::create_directories(dir_ / "folder.xml");
  EXPECT_EQ(thrown_text([&] { common::load_from_file(engine, "ocr_engine", dir_ / "folder.xml"); }),
            "FileReadBuffer : file not found - " + (dir_ / "folder.xml").string());
}

// One broken file and the error it must give. The extension in name selects the reader, so bytes
// has to be in the matching form.
struct FailureCase {
  const char* what;
  std::string name;
  std::string bytes;
  int code;
  std::string message_tail;  // after "The file <path> could not be read because of error : "
};

// Gives a file that ends right after the two class names. That is enough for the lookup failures,
// and it shows that the pair is looked up before the next record is read; otherwise the end of the
// data would be reported instead.
std::string names(const std::string& first, const std::string& second) {
  resource_writer::BinaryWriter w;
  w.write_class_names(first, second);
  return w.bytes();
}

TEST_F(Loading, FailuresOfTheReadingAreWrapped) {
  // Builds a Holder whose child is of class Failing. No object is closed, because the child's body
  // throws as soon as it is entered and nothing after it is read.
  resource_writer::BinaryWriter failing;
  failing.write_class_names("Holder", "Engine");
  failing.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  failing.begin_object("pointer_value", 0);
  failing.write_class_names("Failing", "Component");
  failing.write_reference(resource_writer::ReferenceKind::kShared, 1);
  failing.begin_object("shared_pointer_value", 0);

  // The lookup key is the two names joined by an underscore: "Foo" and "Engine" give "Foo_Engine".
  // Leaf with Engine has no loader, while Leaf with Component has one but yields an object that is
  // not an Engine, hence the two different texts.
  const FailureCase cases[] = {
      {"unregistered pair", "a.bin", names("Foo", "Engine"), -15002,
       "The loader corresponding to the string Foo_Engine , has not been registred"},
      {"unregistered pair, XML", "a.xml",
       xml_file("<ocr_engine>\n<classNames><first>Leaf</first><second>Engine</second></classNames>\n</ocr_engine>"),
       // 3 header lines, the newline after the root's tag, one for </classNames>.
       -15002, "Error line 5. The loader corresponding to the string Leaf_Engine , has not been registred"},
      {"a registered class under another interface", "b.bin", names("Leaf", "Component"), -15002,
       "The loader corresponding to the string Leaf_Component , does not give the kind of object expected here"},
      {"a refused version", "c.bin",
       [] {
         // The bytes stop after the version of the Picky child, 0, so the refusal has to come from
         // that version before any field is read.
         resource_writer::BinaryWriter w;
         w.write_class_names("Holder", "Engine");
         w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
         w.begin_object("pointer_value", 0);
         w.write_class_names("Picky", "Component");
         w.write_reference(resource_writer::ReferenceKind::kShared, 1);
         w.begin_object("shared_pointer_value", 0);
         return w.bytes();
       }(),
       -15002, "error, picky version is too old, please recompile your ressource"},
  };
  for (const auto& c : cases) {
    const fs::path path = write(c.name, c.bytes);
    std::shared_ptr<Engine> engine;
    try {
      common::load_from_file(engine, "ocr_engine", path);
      // Reached when a load returns without throwing. It does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.what;
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.message(), "The file " + path.string() + " could not be read because of error : " + c.message_tail)
          << c.what;
    }
  }

  // A BasicException from a body keeps its text and takes -10017.
  const fs::path path = write("d.bin", failing.bytes());
  std::shared_ptr<Engine> engine;
  try {
    common::load_from_file(engine, "ocr_engine", path);
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -10017);
    EXPECT_EQ(e.message(), "error while loading file " + path.string() + " : failing body");
  }
}

TEST_F(Loading, EmptyNamesOrNullRecordGiveNoRootAndNoError) {
  resource_writer::BinaryWriter null_record;
  // The class names are valid here and the reference is null, unlike the cases where a name is
  // missing.
  null_record.write_class_names("Holder", "Engine");
  null_record.write_null_reference(resource_writer::ReferenceKind::kPointer);
  // One empty name of the two is enough: e2 lacks the second, e4 the first. The tag and version of
  // the root in e4 make no difference to the result.
  const std::pair<const char*, std::string> cases[] = {
      {"e1.bin", names("", "")},
      {"e2.bin", names("Holder", "")},
      {"e3.bin", null_record.bytes()},
      {"e4.xml", xml_file("<anything version=\"7\"><classNames><first></first><second>Engine</second></classNames>"
                          "</anything>")},
  };
  for (const auto& [name, bytes] : cases) {
    // The result starts out holding a live object, so the null check proves that the load clears
    // it rather than leaving it alone.
    auto engine = std::make_shared<Holder>();
    std::shared_ptr<Engine> result = engine;
    common::load_from_file(result, "ocr_engine", write(name, bytes));
    EXPECT_EQ(result, nullptr) << name;
  }
}

TEST_F(Loading, TrailingBytesAreIgnored) {
  std::shared_ptr<Engine> a, b;
  // Reading ends with the root object. The tail given to the XML form would be malformed markup if
  // the reader went on to parse it.
  common::load_from_file(a, "ocr_engine", write("t.bin", binary_sample() + "garbage"));
  common::load_from_file(b, "ocr_engine", write("t.xml", xml_sample() + "<<garbage"));
  expect_sample(a);
  expect_sample(b);
}

// Every strict prefix of a valid file fails with a wrapped code, never a
// crash or a read past the data (run under the sanitizers).
TEST_F(Loading, EveryStrictPrefixFailsCleanly) {
  for (const auto& [name, full] : {std::pair<std::string, std::string>{"p.bin", binary_sample()},
                                   std::pair<std::string, std::string>{"p.xml", xml_sample()}}) {
    // Length 0 is included, so empty input has to fail as well; the complete file is left out.
    for (size_t length = 0; length < full.size(); ++length) {
      common::FileReadBuffer buffer(full.data(), length);
      // No file name is involved, so the form that load_from_file would take from the extension is
      // passed by hand.
      const common::ResourceForm form = name == "p.bin" ? common::ResourceForm::kBinary : common::ResourceForm::kXml;
      std::string text;
      try {
        auto root = common::read_resource_root<Engine>(buffer, form, "ocr_engine");
        // Only the line feed after the root's closing tag may be missing.
        if (length > full.rfind('>')) continue;
        // A prefix of n bytes holds positions 0 to n - 1, so a length above the position of the
        // last '>' means the closing tag is complete. When there is no '>' rfind gives npos, the
        // largest value, and no prefix is excused.
        ADD_FAILURE() << name << " prefix of " << length << " bytes was read";
      } catch (const std::string& e) {
        text = e;
      }
      // An accepted XML prefix has already left this pass through continue, so an empty text here
      // means that a cut file was read or that the error had no text.
      EXPECT_FALSE(text.empty()) << name << " " << length;
    }
  }
  // Through the loading entry the end of the data becomes -15002.
  const std::string cut = binary_sample().substr(0, 40);
  std::shared_ptr<Engine> engine;
  try {
    common::load_from_file(engine, "ocr_engine", write("cut.bin", cut));
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15002);
    // Just a part of the text is compared, as the wrapping around it holds the path.
    EXPECT_NE(e.message().find("unexpected end of data"), std::string::npos) << e.message();
  }
}

TEST_F(Loading, CorruptXmlFiles) {
  // expected_part is searched for anywhere in the message, because the path and the wrapping text
  // stand before it.
  struct Case {
    const char* what;
    std::string text;
    std::string expected_part;
  };
  // The XML reader passes over three lines before the root. Their content is free, as these differ
  // from the ones xml_file adds.
  const std::string header = "h\nh\nh\n";
  // Several texts break off right after the bad value, so the fault must be reported when that
  // value is read. The huge vector, for example, claims 99999999 entries and holds none: the size
  // itself has to be refused, not the first missing entry.
  const Case cases[] = {
      {"no root", header, "ends before the expected <"},
      {"bad is_allocated", header + "<r><classNames><first>Holder</first><second>Engine</second></classNames>"
                                    "<is_allocated>yes</is_allocated></r>",
       "The utf8 string yes , couldnt be casted line = "},
      {"bad root version", header + "<r version=\"x\"></r>", "The utf8 string x , couldnt be casted"},
      {"bad language", header + "<r><classNames><first>Holder</first><second>Engine</second></classNames>"
                                "<is_allocated>1</is_allocated><pointer_index>0</pointer_index>"
                                "<pointer_value version=\"2\"><child><classNames><first>Leaf</first>"
                                "<second>Component</second></classNames><is_allocated>1</is_allocated>"
                                "<shared_pointer_index>1</shared_pointer_index><shared_pointer_value>"
                                "<n>1</n><r>1</r><f>1</f><l>l</l><t>t</t><p><path>p</path></p>"
                                "<lang><tag>Klingon</tag></lang>",
       "got: Klingon\nexpected one of: NOLANGUAGE ENGLISH "},
      {"huge vector", header + "<r><classNames><first>Holder</first><second>Engine</second></classNames>"
                               "<is_allocated>1</is_allocated><pointer_index>0</pointer_index>"
                               "<pointer_value><c><classNames><first></first><second></second></classNames></c>"
                               "<p><is_allocated>0</is_allocated></p><v><size_vect>99999999</size_vect>",
       "does not fit"},
      {"self-closing element", header + "<r><classNames/></r>", "closes itself"},
      {"text ends in a leaf", header + "<r><classNames><first>Leaf", "ends inside the text"},
  };
  for (const auto& c : cases) {
    // One file name serves all cases. Each write truncates the file, so a short text keeps nothing
    // of a longer one before it.
    const fs::path path = write("corrupt.xml", c.text);
    std::shared_ptr<Engine> engine;
    try {
      common::load_from_file(engine, "ocr_engine", path);
      ADD_FAILURE() << c.what;
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), -15002) << c.what;
      EXPECT_NE(e.message().find(c.expected_part), std::string::npos) << c.what << ": " << e.message();
    }
  }
}

TEST_F(Loading, DataFileCodes) {
  Leaf leaf;
  // The file does exist, so -15000 can come from its extension alone and not from a missing file.
  const fs::path bad_extension = write("data.dat", "");
  try {
    common::load_object_from_file(leaf, "leaf", bad_extension);
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15000);
    EXPECT_EQ(e.message(), bad_extension.string() +
                               " extention .dat is not supported, supported extensions are 'bin' and 'xml'");
  }
  try {
    // A missing data file gives a BasicException with its own code, whereas load_from_file lets
    // the buffer's string through.
    common::load_object_from_file(leaf, "leaf", dir_ / "none.bin");
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15001);
    EXPECT_EQ(e.message(), "file : " + (dir_ / "none.bin").string() + " not found");
  }
  // Three bytes are fewer than the four of the version that opens an object, so the very first
  // read runs out of data.
  const fs::path cut = write("cut.bin", std::string(3, '\0'));
  try {
    common::load_object_from_file(leaf, "leaf", cut);
    ADD_FAILURE();
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15002);
    EXPECT_EQ(e.message().rfind("The file " + cut.string() + " could not be read because of error : ", 0), 0u);
  }
  resource_writer::XmlWriter w;
  // The body is written without class names or a reference, because load_object_from_file fills an
  // object whose type the caller has already fixed.
  write_sample_leaf_body(w, "leaf");
  common::load_object_from_file(leaf, "leaf", write("leaf.xml", w.bytes()));
  EXPECT_EQ(leaf, sample_leaf());
}

}  // namespace
}  // namespace testing_classes
