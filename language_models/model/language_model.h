// The language-model interface of the decision engine, ocr::LanguageModel,
// and its one implementation, ocr::LanguageModelImpl<M>, over a model class.
//
// A language model is an implicit transducer (decision/wfst/wfst.h): the
// search asks it, node by node, for the arcs that read one label. A model
// class M works on plain node and arc records; the adapter owns M and a
// VirtualImplicitWFST<M> that pools those records and hands out identifiers.
//
// What a model class M offers (besides what wfst_adapters.h asks of a model):
//  - static constexpr kClassName, also answered by name();
//  - clone(bool) -> std::shared_ptr<M>: a copy of the settings, sharing the
//    read-only resources, with no per-search cache;
//  - set_ressources(first, last, DecisionEngineRessourcesManager&),
//    set_mode(uint32_t), set_debug_directory(const std::u16string&),
//    set_debug(bool).
// Node and arc records are values with default construction, copy,
// equality and a hash() consistent with it: equal records are one search
// state, so a record holds exactly what the model's later answers read.
//
// Ownership: the adapter owns the model (originalGraph) and the pooling
// wrapper (virtualGraph), which points at the model without owning it. The
// wrapper is declared second, so it (and its pools) go first. An adapter
// read from a resource without a model is refused when it is read.
#ifndef LANGUAGE_MODELS_MODEL_LANGUAGE_MODEL_H_
#define LANGUAGE_MODELS_MODEL_LANGUAGE_MODEL_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "decision/wfst/wfst.h"
#include "decision/wfst/wfst_adapters.h"
#include "engine/ocr_engine.h"
#include "serialization/record.h"

namespace ocr {

class DecisionEngineRessourcesManager;

class LanguageModel : public ModelWFST {
 public:
  static constexpr const char* kClassName = "LanguageModel";

  virtual std::shared_ptr<LanguageModel> clone(bool flag) = 0;
  virtual void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                              DecisionEngineRessourcesManager& manager) = 0;
  virtual void set_mode(uint32_t mode) = 0;
  virtual void set_debug_directory(const std::u16string& directory) = 0;
  virtual void set_debug(bool debug) = 0;
  virtual std::string name() const = 0;
  virtual std::string get_class_name() const { return kClassName; }
};

namespace internal {

// "LanguageModelImpl(" + M::kClassName + ")" as a constant, so that the
// registry key and the name the adapter answers come from one place.
template <class M>
struct AdapterClassName {
  static constexpr std::string_view prefix = "LanguageModelImpl(";
  static constexpr std::string_view model = M::kClassName;
  static constexpr auto text = [] {
    std::array<char, prefix.size() + model.size() + 2> out{};
    size_t n = 0;
    for (char c : prefix) out[n++] = c;
    for (char c : model) out[n++] = c;
    out[n++] = ')';
    out[n] = '\0';
    return out;
  }();
};

// The text thrown by an adapter asked to work without a model.
[[noreturn]] void throw_missing_model(const char* adapter_name);

}  // namespace internal

template <class M>
class LanguageModelImpl : public LanguageModel {
 public:
  static constexpr const char* kClassName = internal::AdapterClassName<M>::text.data();

  // Empty until a model is set (how the resource loader builds it).
  LanguageModelImpl() = default;
  explicit LanguageModelImpl(std::shared_ptr<M> model) { set_model(std::move(model)); }
  LanguageModelImpl(const LanguageModelImpl&) = delete;
  LanguageModelImpl& operator=(const LanguageModelImpl&) = delete;
  ~LanguageModelImpl() override { virtualGraph.reset(); }

  // Replaces the model and builds a new wrapper (with empty pools) over it;
  // identifiers of the old wrapper must be gone.
  void set_model(std::shared_ptr<M> model) {
    virtualGraph.reset();
    originalGraph = std::move(model);
    if (originalGraph != nullptr) virtualGraph = std::make_shared<VirtualImplicitWFST<M>>(originalGraph.get());
  }
  bool has_model() const { return originalGraph != nullptr; }
  M& model() const {
    if (originalGraph == nullptr) internal::throw_missing_model(kClassName);
    return *originalGraph;
  }
  VirtualImplicitWFST<M>& wrapper() const {
    if (virtualGraph == nullptr) internal::throw_missing_model(kClassName);
    return *virtualGraph;
  }

  void reset() override { wrapper().reset(); }
  NodeID initial_node() override { return wrapper().initial_node(); }
  NodeID target_node(const ArcID& arc) override { return wrapper().target_node(arc); }
  void visit_arcs(const DecisionGraphLabelPointer& label, const NodeID& node, ArcVisitor<ArcID>& visitor) override {
    const DecisionGraphLabelPointer copy = label;
    wrapper().visit_arcs(copy, node, visitor);
  }
  DecisionGraphWeight final_weight(const NodeID& node) override { return wrapper().final_weight(node); }
  DecisionGraphWeight arc_weight(const ArcID& arc) override { return wrapper().arc_weight(arc); }
  DecisionGraphLabelPointer arc_label(const ArcID& arc) override { return wrapper().arc_label(arc); }
  std::string arc_text(const ArcID& arc) override { return wrapper().arc_text(arc); }
  std::string final_weight_text(const NodeID& node) override { return wrapper().final_weight_text(node); }
  std::string node_text(const NodeID& node) override { return wrapper().node_text(node); }

  std::shared_ptr<LanguageModel> clone(bool flag) override {
    return std::make_shared<LanguageModelImpl<M>>(model().clone(flag));
  }
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      DecisionEngineRessourcesManager& manager) override {
    model().set_ressources(first, last, manager);
  }
  void set_mode(uint32_t mode) override { model().set_mode(mode); }
  void set_debug_directory(const std::u16string& directory) override { model().set_debug_directory(directory); }
  void set_debug(bool debug) override { model().set_debug(debug); }
  std::string name() const override { return kClassName; }
  std::string get_class_name() const override { return kClassName; }

 private:
  std::shared_ptr<M> originalGraph;
  std::shared_ptr<VirtualImplicitWFST<M>> virtualGraph;
};

}  // namespace ocr

namespace vesk_serialization {

// One field, "originalGraph": a shared pointer of the model class holding
// the model's own record. A null pointer is refused: an adapter without a
// model could answer nothing.
template <class M>
struct Record<ocr::LanguageModelImpl<M>> {
  template <class Reader>
  static void read(Reader& reader, ocr::LanguageModelImpl<M>& object, uint32_t version) {
    std::shared_ptr<M> model;
    reader.read_shared_pointer_element("originalGraph", model);
    if (model == nullptr) ocr::internal::throw_missing_model(ocr::LanguageModelImpl<M>::kClassName);
    object.set_model(std::move(model));
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_MODEL_LANGUAGE_MODEL_H_
