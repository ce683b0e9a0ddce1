// load_kov_ressources: the module, the table by name, the data files, the
// record; and the file callbacks handed to the library.
#include "adapters/kov/kov_loader.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "platform/dynamic_library.h"
#include "recognizers/dictionary/same_proba.h"

namespace ocr {

namespace {

// Used both to open the module and as the tail of the error texts that name a missing function.
constexpr const char* kLibraryName = "kov15.dll";

// One process-wide record of the opened module; read or change it only with library_mutex() held.
struct KovLibrary {
  platform::LibraryHandle module = nullptr;
  int loads = 0;
};

// The function-local static is built on first use, so the lock is ready even for a caller that
// runs during static initialization.
std::mutex& library_mutex() {
  static std::mutex mutex;
  return mutex;
}

KovLibrary& kov_library() {
  static KovLibrary library;
  return library;
}

// Opens the module on the first call and returns the stored handle afterwards. The lock covers
// both test and open, so two threads cannot open it twice. A failed open stores null and throws,
// which lets a later call try again.
platform::LibraryHandle open_module() {
  std::lock_guard<std::mutex> lock(library_mutex());
  KovLibrary& library = kov_library();
  if (library.module == nullptr) {
    library.module = platform::open_library(kLibraryName);
    if (library.module == nullptr) throw std::string("error, could not open library ") + kLibraryName;
    // Reached only after a successful open, so failed attempts are not counted.
    ++library.loads;
  }
  return library.module;
}

// Returns the FILE* as an opaque handle, or null when the path is null or fopen fails. Binary mode
// keeps Windows from translating line ends in the data.
void* open_file_callback(const char* utf8_path) {
  if (utf8_path == nullptr) return nullptr;
  return std::fopen(common::utf16_to_path(common::decode_utf8(utf8_path)).c_str(), "rb");
}

// An element size of 1 makes fread's result a byte count: asking for 100 bytes with 40 left
// returns 40. The count <= 0 test matters because a negative value cast to size_t would become a
// huge request.
int32_t read_file_callback(void* file, void* buffer, int32_t count) {
  if (file == nullptr || buffer == nullptr || count <= 0) return 0;
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), static_cast<FILE*>(file)));
}

// Gives fclose's result, 0 on success; a null file also counts as closed.
int close_file_callback(void* file) { return file != nullptr ? std::fclose(static_cast<FILE*>(file)) : 0; }

std::string utf8_path(const std::filesystem::path& path) { return path.string(); }

// The handles a load has obtained so far, released in reverse order unless
// the load succeeds.
class PartialLoad {
 public:
  // Keeps a reference to the table, which must therefore outlive this object; the loader declares
  // its table first.
  explicit PartialLoad(const common::KOVFunctionTable& table) : table_(table) {}
  PartialLoad(const PartialLoad&) = delete;
  PartialLoad& operator=(const PartialLoad&) = delete;
  // Tests the handles and not the owns_ flags, so a library whose engine failed to load is still
  // freed. Each engine goes before the library that made it, because its destroy call takes that
  // library as an argument. The vesklex handle is not released here; CountGuard gives its count
  // back.
  ~PartialLoad() {
    if (done_) return;
    common::KOVLoadedHandles& h = handles;
    if (h.mervo_engine != nullptr) call<common::kov::destroy_mervo>(h.mervo_library, h.mervo_engine);
    if (h.mervo_library != nullptr) call<common::kov::free_mervo_library>(h.mervo_library);
    if (h.asian_ocr != nullptr) call<common::kov::kovD_destroy_asian_ocr>(h.asian_library, h.asian_ocr);
    if (h.asian_library != nullptr) call<common::kov::kovD_free_asian_library>(h.asian_library);
    if (h.nop_lex != nullptr) call<common::kov::kovD_destroy_lex>(h.vesklex, h.nop_lex);
    if (h.eng_lex != nullptr) call<common::kov::kovD_destroy_lex>(h.vesklex, h.eng_lex);
    if (h.ocr != nullptr) call<common::kov::kovD_destroy_ocr>(h.ocr);
  }
  // Call it only once another object owns the handles; otherwise nothing releases them.
  void succeed() { done_ = true; }
  common::KOVLoadedHandles handles;

 private:
  template <std::size_t K, typename... Args>
  void call(Args... args) {
    // Unlike KOVFunctionTable::call, a null entry is skipped: throwing from a destructor would end
    // the program.
    if (const auto f = table_.entry<K>()) f(args...);
  }
  const common::KOVFunctionTable& table_;
  bool done_ = false;
};

// Gives back the loader's count on every way out.
struct CountGuard {
  // Stays false until a count has been acquired, so an earlier throw releases nothing.
  bool held = false;
  ~CountGuard() {
    if (held) common::internal::release_vesklex_count();
  }
};

}  // namespace

namespace internal {

// The context is the std::string that the loader reads after the call. Each report replaces the
// former text, and the return value is 0 in every case. For example, owner 5, severity 1, code 2
// gives "error in kov  owner =5 severity =1 code =2".
int kov_error_callback(void* context, int32_t owner, int32_t severity, int32_t code) {
  auto* text = static_cast<std::string*>(context);
  if (text == nullptr) return 0;
  text->clear();
  if (owner != 6144) {
    *text = "error in kov  owner =" + std::to_string(owner) + " severity =" + std::to_string(severity) +
            " code =" + std::to_string(code);
    return 0;
  }
  switch (code) {
    case 256: *text = " error in kov: Memory allocation problem"; break;
    case 259: *text = "error in kov: Memory re-allocation problem\n"; break;
    case 288: *text = "error in kov: File opening problem\n"; break;
    case 289: *text = "error in kov: File closing problem\n"; break;
    case 290: *text = "error in kov: File reading problem\n"; break;
    case 291: *text = "error in kov: File writing problem\n"; break;
    case 292: *text = "error in kov: File seek problem\n"; break;
    case 293: *text = "error in kov: File tell problem\n"; break;
    // An unlisted code leaves the text empty, so the loader then notices the failure only through
    // a null handle.
    default: break;
  }
  return 0;
}

}  // namespace internal

// The explicit resets fix the release order, whatever order the members are declared in.
KOVRessourceManager::~KOVRessourceManager() {
  same_proba.reset();
  kov_ressources.reset();
}

// Looks a symbol up in the module already opened by a load; it never opens the module itself and
// returns null before that. The lock covers only the read of the handle, not the lookup.
void* get_kov_function(const char* name) {
  platform::LibraryHandle module;
  {
    std::lock_guard<std::mutex> lock(library_mutex());
    module = kov_library().module;
  }
  return module != nullptr ? platform::find_symbol(module, name) : nullptr;
}

// Counts successful opens, not calls of load_kov_ressources: two loads in a row leave it at 1
// because the second reuses the handle.
int kov_module_loads() {
  std::lock_guard<std::mutex> lock(library_mutex());
  return kov_library().loads;
}

// Works through local handles and sets manager.kov_ressources only at the end, so a load that
// throws leaves the manager's previous record in place. The opened module stays open even then.
void load_kov_ressources(KOVRessourceManager& manager, const std::vector<std::u16string>& directories,
                         const std::u16string& asian_engine, const std::u16string& mervo_engine) {
  namespace kov = common::kov;
  const platform::LibraryHandle module = open_module();

  // 1. The table by name: 0-19 and 22-53, then 54, then the rest.
  std::vector<common::KOVRessources::Function> table(common::KOVRessources::kFunctionCount, nullptr);
  // A name that is not found is stored as null without an error; the checks below decide which
  // nulls matter. Entries 79 to 87 are not resolved and stay null.
  const auto resolve = [&](std::size_t k) {
    table[k] = reinterpret_cast<common::KOVRessources::Function>(platform::find_symbol(module, kov::entry_name(k)));
  };
  for (std::size_t k = 0; k <= 19; ++k) resolve(k);
  for (std::size_t k = 22; k <= 53; ++k) resolve(k);
  // Both clone entries are demanded in every configuration, before any data is loaded, so a throw
  // here has no handles to release.
  if (table[kov::kovD_create_kov_clone] == nullptr) {
    throw std::string("error while loading kov, could not find function kovD_create_kov_clone in ") + kLibraryName;
  }
  resolve(kov::kovD_create_kov_clone_full);
  if (table[kov::kovD_create_kov_clone_full] == nullptr) {
    throw std::string("error while loading kov, could not find function kovD_create_kov_clone_full in ") +
        kLibraryName;
  }
  for (std::size_t k : {std::size_t{20}, std::size_t{21}}) resolve(k);
  for (std::size_t k = 55; k < kov::kNamedEntries; ++k) resolve(k);

  // The entries this configuration calls, checked before the first call.
  const common::KOVFunctionTable functions(table.data());
  // The release functions are listed beside the load functions because PartialLoad silently skips
  // a null entry, which would leak the handle.
  std::vector<std::size_t> needed = {kov::kovD_load_ocr, kov::kovD_destroy_ocr, kov::kovD_load_vesklex,
                                     kov::kovD_free_vesklex, kov::kovD_load_lex, kov::kovD_destroy_lex};
  if (manager.load_asian_engine) {
    needed.insert(needed.end(), {kov::kovD_load_asian_library_v2, kov::kovD_load_asian_ocr_v2,
                                 kov::kovD_free_asian_library, kov::kovD_destroy_asian_ocr});
  }
  if (manager.load_mervo_engine) {
    needed.insert(needed.end(), {kov::load_mervo_library, kov::load_mervo, kov::free_mervo_library,
                                 kov::destroy_mervo});
  }
  for (const std::size_t k : needed) {
    if (table[k] == nullptr) {
      throw std::string("error while loading kov, could not find function ") + kov::entry_name(k) + " in " +
          kLibraryName;
    }
  }

  // From here every handle must go into h as soon as it is obtained, so that any later throw
  // releases it.
  PartialLoad load(functions);
  common::KOVLoadedHandles& h = load.handles;
  CountGuard count;

  // 2. The recognition data.
  const auto ocr_path = common::find_file_in_search_path("latin.ocr", directories.begin(), directories.end());
  std::string error_text;
  h.ocr = functions.call<kov::kovD_load_ocr>(utf8_path(ocr_path).c_str(), &open_file_callback,
                                             &close_file_callback, &read_file_callback,
                                             &internal::kov_error_callback, &error_text);
  // The handle is already in h.ocr, so if the library reports an error and still returns a handle,
  // that handle is destroyed. The reported text is preferred to the general message below, as it
  // says what went wrong.
  if (!error_text.empty()) throw error_text;
  if (h.ocr == nullptr) throw std::string("error while loading kov data file : ") + utf8_path(ocr_path);
  h.owns_ocr = true;

  // 3. The lexicon library, shared by every record.
  h.vesklex = common::internal::acquire_vesklex(functions.entry<kov::kovD_load_vesklex>(),
                                                functions.entry<kov::kovD_free_vesklex>());
  // Set before the null test, so the count is given back when that test throws as well as after
  // success.
  count.held = true;
  if (h.vesklex == nullptr) {
    throw std::string("error while loading vesklex dll : ") + "dll was found here :" + "vesklex.dll";
  }

  // 4. Exactly one lexicon.
  const char* lexicon_name = manager.load_english_decision ? "eng.vlex" : "nop.vlex";
  const auto lexicon_path = common::find_file_in_search_path(lexicon_name, directories.begin(), directories.end());
  // The result goes into either eng_lex or nop_lex and the other stays null; with
  // load_english_decision false, "nop.vlex" fills nop_lex.
  void* lexicon = functions.call<kov::kovD_load_lex>(h.vesklex, utf8_path(lexicon_path).c_str());
  if (lexicon == nullptr) throw std::string("error while loading lexcion file : ") + utf8_path(lexicon_path);
  (manager.load_english_decision ? h.eng_lex : h.nop_lex) = lexicon;
  (manager.load_english_decision ? h.owns_eng_lex : h.owns_nop_lex) = true;

  // 5. The optional modules.
  if (manager.load_asian_engine) {
    h.asian_library = functions.call<kov::kovD_load_asian_library_v2>("vesk_asian_ocr.dll", 0);
    if (h.asian_library == nullptr) throw std::string("error while loading asian lib : ") + "vesk_asian_ocr.dll";
    const auto path = common::find_file_in_search_path(common::utf16_to_path(asian_engine), directories.begin(),
                                                       directories.end());
    h.asian_ocr = functions.call<kov::kovD_load_asian_ocr_v2>(h.asian_library, utf8_path(path).c_str());
    if (h.asian_ocr == nullptr) throw std::string("error, could not load asian engine file : ") + path.string();
    // Set only when both library and engine exist, so one flag speaks for the pair.
    h.owns_asian = true;
  }
  if (manager.load_mervo_engine) {
    h.mervo_library = functions.call<kov::load_mervo_library>("no_more_dll", 0, 0);
    if (h.mervo_library == nullptr) throw "Error while running load_latin_rnn_library";
    const auto path = common::find_file_in_search_path(common::utf16_to_path(mervo_engine), directories.begin(),
                                                       directories.end());
    h.mervo_engine = functions.call<kov::load_mervo>(h.mervo_library, utf8_path(path).c_str());
    if (h.mervo_engine == nullptr) throw std::string("error, could not load mervo engine file : ") + path.string();
    h.owns_mervo = true;
  }

  // 6. The record; from here on it owns the handles.
  auto record = std::make_shared<common::KOVRessources>(h, table.data());
  // Must follow make_shared: if building the record throws, PartialLoad still has to release the
  // handles, and after this line it no longer does.
  load.succeed();
  manager.kov_ressources = std::move(record);
}

}  // namespace ocr
