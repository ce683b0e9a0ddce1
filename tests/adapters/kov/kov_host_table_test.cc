// A host's function table handed over through asian_set_kov_ressources, each
// entry backed by GoogleMock: what an engine calls and does not call, the
// entries it checks before the first call, and how a read failure the
// library reports reaches the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "adapters/kov/kov_ressources.h"
#include "asian_ocr.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

namespace kov = common::kov;
using testing::_;
using testing::NiceMock;
using testing::Return;
using Function = common::KOVRessources::Function;

// Lets a test see each call an engine makes through a host's function table. The table holds plain
// C functions, which cannot carry an object, so they forward to the mock through a global pointer
// that the fixture sets before each test and clears after closing the engine. Entries without a
// mock answer zero quietly. The tests hand such tables to an engine created from a small XML file
// and check creation, setup, error reports and destruction.
class HostKov {
 public:
  MOCK_METHOD(void*, create_kov, (KovErrorCallback, void*));
  MOCK_METHOD(void, destroy_kov, (void*));
  MOCK_METHOD(void, destroy_kov_of_second_table, (void*));
  MOCK_METHOD(int32_t, set_env_ocr, (void*, void*));
  MOCK_METHOD(int32_t, set_env_lex, (void*, void*, void*));
  MOCK_METHOD(int32_t, set_best_accuracy, (void*, int32_t));
  MOCK_METHOD(int32_t, charset_size, (int32_t));
  MOCK_METHOD(int32_t, set_limit_charset, (void*, std::u16string));
  MOCK_METHOD(int32_t, set_image_grey, (void*, int32_t, int32_t));
  MOCK_METHOD(int32_t, ocr, (void*));
};

HostKov* host = nullptr;
// Kept from the latest create_kov so that a mocked call can later report an error the way the
// library would.
KovErrorCallback reported_to = nullptr;
void* reported_context = nullptr;

// Every entry answers 0 unless mocked below.
template <class F>
struct Quiet;
// Takes a function pointer type apart into its result and parameters, to make a function of
// exactly that signature. Entries returning void skip the return; the others give a zero value,
// which for a pointer is null.
template <class R, class... A>
struct Quiet<R (*)(A...)> {
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

void* create_kov(KovErrorCallback error, void* context) {
  reported_to = error;
  reported_context = context;
  return host->create_kov(error, context);
}
void destroy_kov(void* h) { host->destroy_kov(h); }
// A separate function with its own expectation, so a test can tell which of two tables an instance
// was destroyed through.
void destroy_kov_of_second_table(void* h) { host->destroy_kov_of_second_table(h); }
int32_t set_env_ocr(void* h, void* o) { return host->set_env_ocr(h, o); }
int32_t set_env_lex(void* h, void* v, void* l) { return host->set_env_lex(h, v, l); }
int32_t set_best_accuracy(void* h, int32_t on) { return host->set_best_accuracy(h, on); }
int32_t charset_size(int32_t language) { return host->charset_size(language); }
// Writes abc and fills the rest with zeros: for n = 4 the text is a, b, c and a terminator,
// matching the size of 4 the tests return from charset_size.
int32_t charset(int32_t, int32_t n, char16_t* text) {
  const std::u16string abc = u"abc";
  for (int32_t i = 0; i < n; ++i) text[i] = i < 3 ? abc[i] : 0;
  return 0;
}
// The mock takes a std::u16string, so the text is copied and compared by content rather than by
// address.
int32_t set_limit_charset(void* h, const char16_t* text) { return host->set_limit_charset(h, text); }
// Pulls rows as the library would, passing 0 for the first and 1 for each next one until the
// callback answers nonzero. The mock gets the number of rows delivered in place of the width, so
// an expectation can compare it with the height.
int32_t set_image_grey(void* h, KovRowCallback rows, void* context, int32_t w, int32_t height) {
  std::vector<unsigned char> row(static_cast<std::size_t>(w));
  int32_t n = 0;
  while (rows(context, n == 0 ? 0 : 1, row.data()) == 0) ++n;
  return host->set_image_grey(h, n, height);
}
int32_t kov_ocr(void* h, void** output) {
  *output = nullptr;
  // The output was set to null above, so a mocked status is all the engine gets from this call.
  return host->ocr(h);
}

std::vector<Function> full_table() {
  std::vector<Function> table(common::KOVRessources::kFunctionCount, nullptr);
#define ASIAN_KOV_QUIET(k, name, result, parameters) \
  table[k] = reinterpret_cast<Function>(&Quiet<kov::EntryType<k>::type>::call);
  // Fills the whole table with quiet entries first; the assignments below then replace those that
  // are mocked. In the other order the quiet ones would overwrite them.
  KOV15_FUNCTIONS(ASIAN_KOV_QUIET)
#undef ASIAN_KOV_QUIET
  table[kov::kovD_create_kov] = reinterpret_cast<Function>(&create_kov);
  table[kov::kovD_destroy_kov] = reinterpret_cast<Function>(&destroy_kov);
  table[kov::kovD_set_env_ocr] = reinterpret_cast<Function>(&set_env_ocr);
  table[kov::kovD_set_env_lex] = reinterpret_cast<Function>(&set_env_lex);
  table[kov::kov_set_best_accuracy] = reinterpret_cast<Function>(&set_best_accuracy);
  table[kov::kov_get_charset_lang_size] = reinterpret_cast<Function>(&charset_size);
  table[kov::kov_get_charset_lang] = reinterpret_cast<Function>(&charset);
  table[kov::kov_set_limit_charset] = reinterpret_cast<Function>(&set_limit_charset);
  table[kov::kov_set_image_grey] = reinterpret_cast<Function>(&set_image_grey);
  table[kov::kovOcr] = reinterpret_cast<Function>(&kov_ocr);
  return table;
}

class KovHostTable : public testing::Test {
 protected:
  // Writes the description of an engine with its optional parts switched off and creates the
  // engine from it. No function table is given yet, so each test chooses its own.
  void SetUp() override {
    host = &mock_;
    dir_ = test_support::test_out_dir("adapters_kov_host");
    resource_writer::XmlWriter w;
    w.begin_root("ocr_engine");
    w.write_class_names("OCREngineFromKOV", "OCREngine");
    w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
    w.begin_object("pointer_value", 7);
    w.write_path("debug_log_dir", "classification_from_kov");
    w.write_bool("print_debug_log", false);
    w.write_int("current_char_index", 0);
    w.write_bool("concatenate_multiple_chars", false);
    w.write_bool("load_english_decision", false);
    w.write_path("same_proba_file", "");
    w.write_bool("load_asian_engine", false);
    w.write_path("asian_engine", "");
    w.write_bool("load_mervo_engine", false);
    w.write_path("mervo_engine", "");
    w.write_int("mervoWorkdepth", 0);
    w.end_object("pointer_value");
    w.end_root("ocr_engine");
    const std::string file = (dir_ / "kov_engine.xml").string();
    std::ofstream(file, std::ios::binary) << w.bytes();
    const std::string directory = dir_.string();
    const char* dirs[] = {directory.c_str()};
    // The directories are passed as a begin and end pair, here around a single entry.
    ASSERT_EQ(asian_create_engine(&engine_, file.c_str(), dirs, dirs + 1, false, nullptr), 0)
        << asian_get_last_error(engine_);
  }
  void TearDown() override {
    // Closing may destroy an instance through the table, which calls the mock, so host must still
    // be set at this point.
    asian_close(engine_);
    host = nullptr;
  }

  // Strict, so a call without an expectation fails the test; this is what proves that an engine
  // made no call.
  testing::StrictMock<HostKov> mock_;
  std::filesystem::path dir_;
  EngineHandle* engine_ = nullptr;
  // Only its address is used, as a recognisable instance handle.
  int instance_ = 0;
};

// No expectation is set, so besides the error code and the entry's name this checks that the table
// is examined before create_kov is called.
TEST_F(KovHostTable, ATableLackingAnEntryTheEngineCallsIsRefusedBeforeAnyCall) {
  for (const std::size_t missing : {kov::kov_set_best_accuracy, kov::kov_set_limit_charset, kov::kovOcr,
                                    kov::kov_read_alternative}) {
    // Built anew in each round, so just one entry is missing at a time and the message must name
    // that one.
    auto table = full_table();
    table[missing] = nullptr;
    EXPECT_EQ(asian_set_kov_ressources(engine_, table.data(), nullptr, nullptr), -10020);
    EXPECT_EQ(std::string(asian_get_last_error(engine_)),
              std::string("error, ") + kov::entry_name(missing) + " was not set in KOV functions");
  }
}

TEST_F(KovHostTable, WithoutAHostEngineTheEngineMakesAndConfiguresItsOwnAndDestroysIt) {
  void* const instance = &instance_;
  {
    // Holds for the expectations in this block: the instance must be created and configured in the
    // order listed.
    testing::InSequence order;
    EXPECT_CALL(mock_, create_kov(_, _)).WillOnce(Return(instance));
    EXPECT_CALL(mock_, set_env_ocr(instance, nullptr));
    EXPECT_CALL(mock_, set_best_accuracy(instance, 0));
    EXPECT_CALL(mock_, set_env_lex(instance, _, nullptr));
    EXPECT_CALL(mock_, charset_size(1)).WillOnce(Return(4));
    EXPECT_CALL(mock_, charset_size(1)).WillOnce(Return(4));
    // The limit is the library's own abc with a space put in front.
    EXPECT_CALL(mock_, set_limit_charset(instance, std::u16string(u" abc"))).WillOnce(Return(0));
  }
  auto table = full_table();
  ASSERT_EQ(asian_set_kov_ressources(engine_, table.data(), nullptr, nullptr), 0) << asian_get_last_error(engine_);
  // Closes the setup phase: calls from here on must match the expectations of the read.
  testing::Mock::VerifyAndClearExpectations(&mock_);

  // A failed read gives the library's report to the host.
  std::vector<unsigned char> pixels(32 * 20, 255);
  ResultHandle* result = asian_create_ocr_result();
  // The first 20 is the count of rows pulled through the callback, the second the height passed by
  // the engine.
  EXPECT_CALL(mock_, set_image_grey(instance, 20, 20)).WillOnce(Return(0));
  EXPECT_CALL(mock_, ocr(instance)).WillOnce([](void*) {
    // Reports in the middle of the call, then returns a failing status; the host must find the
    // text for code 288 as its last error.
    reported_to(reported_context, 6144, 2, 288);
    return 3;
  });
  EXPECT_NE(asian_read(engine_, result, pixels.data(), 30, 20, 32, 2, 300, 300, nullptr, nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(std::string(asian_get_last_error(engine_)), "error in kov: File opening problem\n");
  asian_delete_ocr_result(result);
  testing::Mock::VerifyAndClearExpectations(&mock_);
  // Met only in TearDown, when closing the engine destroys the instance.
  EXPECT_CALL(mock_, destroy_kov(instance));
}

TEST_F(KovHostTable, AnInstanceIsDestroyedThroughTheTableThatMadeIt) {
  int first = 0, second = 0;
  // Two tables are set in turn, so two instances are made; their different addresses show which
  // one is destroyed.
  EXPECT_CALL(mock_, create_kov(_, _)).WillOnce(Return(&first)).WillOnce(Return(&second));
  EXPECT_CALL(mock_, set_env_ocr(_, _)).Times(2);
  EXPECT_CALL(mock_, set_best_accuracy(_, 0)).Times(2);
  EXPECT_CALL(mock_, set_env_lex(_, _, _)).Times(2);
  EXPECT_CALL(mock_, charset_size(1)).WillRepeatedly(Return(4));
  EXPECT_CALL(mock_, set_limit_charset(_, _)).WillRepeatedly(Return(0));
  auto table = full_table();
  ASSERT_EQ(asian_set_kov_ressources(engine_, table.data(), nullptr, nullptr), 0);
  auto other = full_table();
  other[kov::kovD_destroy_kov] = reinterpret_cast<Function>(&destroy_kov_of_second_table);
  // Expected while the second table is being set, and verified right after it, so the first
  // instance cannot wait until close.
  EXPECT_CALL(mock_, destroy_kov(&first));
  ASSERT_EQ(asian_set_kov_ressources(engine_, other.data(), nullptr, nullptr), 0);
  testing::Mock::VerifyAndClearExpectations(&mock_);
  // The second instance ends at close, through the entry that only the second table has.
  EXPECT_CALL(mock_, destroy_kov_of_second_table(&second));
}

TEST_F(KovHostTable, AHostEngineIsBorrowedUnconfiguredAndNeverDestroyed) {
  auto table = full_table();
  int host_other = 0, host_english = 0;
  // Passing both engines makes the adapter use the host's instances, so neither creation nor setup
  // is expected.
  ASSERT_EQ(asian_set_kov_ressources(engine_, table.data(), &host_english, &host_other), 0);
  EngineHandle* copy = nullptr;
  EXPECT_EQ(asian_clone_engine(engine_, &copy), 0) << asian_get_last_error(copy);
  asian_close(copy);
  // The strict mock fails on any call: none is made, not even at close.
}

}  // namespace
