// common::KOVRessources: one use of the general OCR engine library, its
// function table and the host values that came with it.
//
// Only the host-given form exists here: the exported asian_set_kov_ressources
// copies the host's table of 88 functions and its two host values into one
// record, which engines with a Latin recognizer over that library keep.
#ifndef ADAPTERS_KOV_KOV_RESSOURCES_H_
#define ADAPTERS_KOV_KOV_RESSOURCES_H_

#include <array>
#include <cstddef>

namespace common {

class KOVRessources {
 public:
  static constexpr std::size_t kFunctionCount = 88;
  // Index of kovD_create_kov_clone in the table.
  static constexpr std::size_t kCreateKovClone = 53;

  using Function = void (*)();

  // Copies kFunctionCount entries of the host's table.
  KOVRessources(const Function* table, void* host_value_1, void* host_value_2);
  KOVRessources(const KOVRessources&) = delete;
  KOVRessources& operator=(const KOVRessources&) = delete;

  Function function(std::size_t index) const { return functions_.at(index); }
  void* host_value_1() const { return host_value_1_; }
  void* host_value_2() const { return host_value_2_; }
  bool is_loaded() const { return library_loaded_ || data_loaded_; }

 private:
  std::array<Function, kFunctionCount> functions_{};
  void* host_value_1_;
  void* host_value_2_;
  bool library_loaded_ = false;
  bool data_loaded_ = false;
};

}  // namespace common

#endif  // ADAPTERS_KOV_KOV_RESSOURCES_H_
