// The outside engine's resources managers and the dictionary deleter.
#include "adapters/corvane/corvane_managers.h"

#include <utility>

#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"

namespace ocr {

namespace {

// Caches the function table and the dictionary for the engines, each made on first request and
// then shared. read_corvane_dictionary ties a dictionary to the table it was read with, so the
// table outlives it. get_dictionary calls get_functions while holding the manager's mutex_, which
// fixes the lock order: mutex_, then the class-wide table lock, then the library's load lock.
std::mutex& page_engine_table_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void BASE_DIC_pointer_deleter::operator()(void* dictionary) const {
  // The library takes the address of the pointer, so it is given a local copy to write to.
  void* copy = dictionary;
  if (functions && functions->Olvu_ore_dic_term_base != nullptr) functions->Olvu_ore_dic_term_base(&copy);
}

CorvaneDictionary read_corvane_dictionary(const std::shared_ptr<Corvane_functions>& functions,
                                          const std::u16string& name,
                                          const std::vector<std::filesystem::path>& directories) {
  const std::filesystem::path path = common::find_file_in_search_path(common::utf16_to_path(name), directories);
  const std::u16string wide = path.u16string();
  // The library gets no length, so a zero unit ends the name: a path of 5 units is passed as 6
  // values.
  std::vector<uint16_t> terminated(wide.begin(), wide.end());
  terminated.push_back(0);
  void* dictionary = nullptr;
  const int32_t status = functions->Olvu_ore_dic_read_base_wc(terminated.data(), &dictionary);
  // The holder is made first so that a dictionary left behind by a failed
  // read is still handed back to the library.
  CorvaneDictionary held(dictionary, BASE_DIC_pointer_deleter{functions});
  // Status 0 with a null dictionary is refused too, as "error 0". The throw destroys held, and a
  // shared_ptr runs its deleter even on null.
  if (status != 0 || dictionary == nullptr) {
    throw "error " + std::to_string(status) + " in Olvu_ore_dic_read_base_wc() while reading the dictionary " +
        common::encode_utf8(wide);
  }
  return held;
}

CorvaneSCRRessourceManager::CorvaneSCRRessourceManager(std::shared_ptr<common::RessourcesManager> sub_manager)
    : sub_manager_(std::move(sub_manager)) {}

// With a table given here, get_functions never loads the library.
CorvaneSCRRessourceManager::CorvaneSCRRessourceManager(std::shared_ptr<common::RessourcesManager> sub_manager,
                                                       std::shared_ptr<Corvane_functions> functions)
    : sub_manager_(std::move(sub_manager)), functions_(std::move(functions)) {}

CorvaneSCRRessourceManager::~CorvaneSCRRessourceManager() {
  // Dropping the table before the dictionary is harmless, since the dictionary's deleter holds its
  // own reference to it.
  functions_.reset();
  sub_manager_.reset();
  same_proba_.reset();
  dictionary_.reset();
}

std::shared_ptr<Corvane_functions> CorvaneSCRRessourceManager::get_functions() {
  std::lock_guard<std::mutex> lock(corvane_table_mutex());
  if (!functions_) functions_ = make_corvane_functions();
  return functions_;
}

CorvaneDictionary CorvaneSCRRessourceManager::get_dictionary(const std::u16string& name,
                                                             const std::vector<std::filesystem::path>& directories) {
  std::lock_guard<std::mutex> lock(mutex_);
  // get_functions must not take mutex_ itself: std::mutex is not recursive, and this call is made
  // with it held.
  if (!dictionary_) dictionary_ = read_corvane_dictionary(get_functions(), name, directories);
  return dictionary_;
}

std::shared_ptr<SameProba> CorvaneSCRRessourceManager::get_same_proba(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!same_proba_) {
    // Loaded into a local first, so a load that throws leaves the cache empty for another try.
    auto table = std::make_shared<SameProba>();
    table->load(path);
    same_proba_ = std::move(table);
  }
  return same_proba_;
}

CorvaneRessourceManager::~CorvaneRessourceManager() {
  functions_.reset();
  dictionary_.reset();
}

std::shared_ptr<Corvane_functions> CorvaneRessourceManager::get_functions() {
  // This lock differs from the one of the other manager class; the two classes only meet at the
  // load lock.
  std::lock_guard<std::mutex> lock(page_engine_table_mutex());
  if (!functions_) functions_ = make_corvane_functions();
  return functions_;
}

CorvaneDictionary CorvaneRessourceManager::get_dictionary(const std::u16string& name,
                                                          const std::vector<std::filesystem::path>& directories) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The name counts only for the first success: asking for b.dic after a.dic still returns a.dic.
  if (!dictionary_) dictionary_ = read_corvane_dictionary(get_functions(), name, directories);
  return dictionary_;
}

}  // namespace ocr
