// The resources managers of the outside single-character engine: the one of
// the single-character recognizer (ocr::CorvaneSCRRessourceManager: function
// table, dictionary, same-probability table and the sub-recognizer's
// manager) and the one of the page engine (ocr::CorvaneRessourceManager:
// function table and dictionary), with the deleter that hands a dictionary
// back to the library.
//
// Each cache is filled once, on the first request that succeeds: a
// dictionary the library cannot read and a same-probability file that fails
// to load throw and leave nothing behind. The dictionary and same-probability
// caches are filled and read under the manager's own lock; the function
// table under the process-wide lock of the manager's class.
#ifndef ADAPTERS_CORVANE_CORVANE_MANAGERS_H_
#define ADAPTERS_CORVANE_CORVANE_MANAGERS_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "adapters/corvane/corvane_library.h"
#include "foundation/resources/ressources_manager.h"
#include "recognizers/dictionary/same_proba.h"

namespace ocr {

using CorvaneDictionary = std::shared_ptr<void>;

// Calls Olvu_ore_dic_term_base once on the dictionary (null included),
// through the table it holds.
struct BASE_DIC_pointer_deleter {
  std::shared_ptr<Corvane_functions> functions;
  void operator()(void* dictionary) const;
};
using BASE_DIC_OBJ_pointer_deleter = BASE_DIC_pointer_deleter;

// Resolves name in the directories and reads the dictionary through the
// table. Throws a std::string "error N in Olvu_ore_dic_read_base_wc() while
// reading the dictionary <path>" when the library answers N != 0 or leaves
// no dictionary.
CorvaneDictionary read_corvane_dictionary(const std::shared_ptr<Corvane_functions>& functions,
                                          const std::u16string& name,
                                          const std::vector<std::filesystem::path>& directories);

class CorvaneSCRRessourceManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "CorvaneSCRRessourceManager";

  explicit CorvaneSCRRessourceManager(std::shared_ptr<common::RessourcesManager> sub_manager);
  // A manager over a table the caller resolved itself (a host's, a test's).
  CorvaneSCRRessourceManager(std::shared_ptr<common::RessourcesManager> sub_manager,
                             std::shared_ptr<Corvane_functions> functions);
  ~CorvaneSCRRessourceManager() override;

  std::string get_class_name() const override { return kClassName; }

  std::shared_ptr<Corvane_functions> get_functions();
  // The first dictionary read; later calls return it whatever they name.
  CorvaneDictionary get_dictionary(const std::u16string& name, const std::vector<std::filesystem::path>& directories);
  // The first table loaded; later calls return it whatever path they give.
  std::shared_ptr<SameProba> get_same_proba(const std::filesystem::path& path);

  const std::shared_ptr<common::RessourcesManager>& sub_manager() const { return sub_manager_; }

 private:
  std::mutex mutex_;
  CorvaneDictionary dictionary_;
  std::shared_ptr<SameProba> same_proba_;
  std::shared_ptr<common::RessourcesManager> sub_manager_;
  std::shared_ptr<Corvane_functions> functions_;
};

class CorvaneRessourceManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "CorvaneRessourceManager";

  CorvaneRessourceManager() = default;
  explicit CorvaneRessourceManager(std::shared_ptr<Corvane_functions> functions) : functions_(std::move(functions)) {}
  ~CorvaneRessourceManager() override;

  std::string get_class_name() const override { return kClassName; }

  std::shared_ptr<Corvane_functions> get_functions();
  CorvaneDictionary get_dictionary(const std::u16string& name, const std::vector<std::filesystem::path>& directories);

 private:
  std::mutex mutex_;
  CorvaneDictionary dictionary_;
  std::shared_ptr<Corvane_functions> functions_;
};

}  // namespace ocr

#endif  // ADAPTERS_CORVANE_CORVANE_MANAGERS_H_
