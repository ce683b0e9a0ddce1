// Tests of the build-time generator of the variant-character table, run as
// the build runs it, over small compressed variants files in data/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int status = -1;
  bool wrote_output = false;
  std::string output;  // the generated source, when written
};

GeneratorRun run_generator(const std::string& input_name) {
  const fs::path generator = fs::path(ASIAN_BINARY_DIR) / "bin" / "text_variant_table_generator";
  const fs::path input = fs::path(ASIAN_TEST_DATA_DIR) / input_name;
  // One name per process: the plain and the sanitized builds may run at once.
  const fs::path output = fs::temp_directory_path() / ("variant_table_test_" +
                                                       std::to_string(getpid()) + "_" +
                                                       input_name + ".cc");
  fs::remove(output);
  const std::string command = "'" + generator.string() + "' '" + input.string() + "' '" +
                              output.string() + "' 2>/dev/null";
  GeneratorRun run;
  run.status = std::system(command.c_str());
  run.wrote_output = fs::exists(output);
  if (run.wrote_output) {
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    fs::remove(output);
  }
  return run;
}

TEST(VariantTableGenerator, ReadsEveryBlockAndEveryStreamOfTheFile) {
  struct Case {
    const char* input;
    std::vector<std::string> groups;
  } cases[] = {
      // The first group fills a whole compressed block; the second is in the next.
      {"variants_two_blocks.txt.bz2", {"{0x4E07, 0x842C, 0},", "{0x9F8D, 0x9F99, 0},"}},
      // Two compressed streams one after the other, as parallel compressors write.
      {"variants_two_streams.txt.bz2", {"{0x4E07, 0x842C, 0},", "{0x9F8D, 0x9F99, 0},"}},
  };
  for (const Case& c : cases) {
    const GeneratorRun run = run_generator(c.input);
    EXPECT_EQ(run.status, 0) << c.input;
    ASSERT_TRUE(run.wrote_output) << c.input;
    for (const std::string& group : c.groups) {
      EXPECT_NE(run.output.find(group), std::string::npos) << c.input << ": " << group;
    }
    EXPECT_NE(run.output.find("kVariantGroupCount = " + std::to_string(c.groups.size()) + ";"),
              std::string::npos)
        << c.input;
  }
}

TEST(VariantTableGenerator, RefusesATruncatedFileAndWritesNothing) {
  for (const char* input : {"variants_truncated.txt.bz2", "no_such_file.txt.bz2"}) {
    const GeneratorRun run = run_generator(input);
    EXPECT_NE(run.status, 0) << input;
    EXPECT_FALSE(run.wrote_output) << input;
  }
}

}  // namespace
