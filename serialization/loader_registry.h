// The loader registry of a resource reader: class-name pairs to loaders.
//
// A resource file names each polymorphic object by a pair: the name of its
// implementation class (what the class answers through get_class_name) and
// the name of the interface it stands for. Each reader holds a registry with
// one loader per registered pair; the loader constructs the implementation,
// reads its body through the reader and hands it out as a pointer of the
// interface. One implementation may be registered under several interfaces,
// each pair with its own loader.
//
//   VirtualLoader<Reader>           what the registry holds (knows its interface)
//   BaseLoader<Base, Reader>        the two load operations for one interface
//   LoaderImpl<Base, Impl, Reader>  one implementation seen through one interface
#ifndef SERIALIZATION_LOADER_REGISTRY_H_
#define SERIALIZATION_LOADER_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace vesk_serialization {

// FNV-1a (64-bit) of the base name times 65599 plus FNV-1a of the
// implementation name, wrapping.
uint64_t hash_class_name_pair(const std::string& implementation, const std::string& base);

struct ClassNamePairHash {
  size_t operator()(const std::pair<std::string, std::string>& key) const {
    return static_cast<size_t>(hash_class_name_pair(key.first, key.second));
  }
};

template <class Reader>
class VirtualLoader {
 public:
  virtual ~VirtualLoader() = default;
  // The interface the loader hands objects out as.
  virtual const std::type_info& base_type() const = 0;
};

template <class Base, class Reader>
class BaseLoader : public VirtualLoader<Reader> {
 public:
  const std::type_info& base_type() const override { return typeid(Base); }
  // Reads a shared-pointer record of the implementation into pointer.
  virtual void load_shared_pointer(Reader& reader, std::shared_ptr<Base>& pointer, uint32_t version) = 0;

 private:
  // The root of a file is the one object read through an owning raw pointer,
  // and only the reader's root read may ask for one.
  friend Reader;
  // Reads a raw-pointer record of the implementation into pointer (null stays
  // null). The version is handed on and not used: bodies carry their own.
  virtual void load_pointer(Reader& reader, Base*& pointer, uint32_t version) = 0;
};

template <class Base, class Impl, class Reader>
class LoaderImpl : public BaseLoader<Base, Reader> {
 public:
  void load_shared_pointer(Reader& reader, std::shared_ptr<Base>& pointer, uint32_t version) override {
    // Built fresh rather than cast from the current value, which may be an
    // object of another implementation.
    std::shared_ptr<Impl> object;
    reader.template read_shared_pointer<Impl>(object, version);
    pointer = std::move(object);
  }

 private:
  void load_pointer(Reader& reader, Base*& pointer, uint32_t version) override {
    // The incoming value is not looked at: a pointer record always replaces it.
    Impl* object = nullptr;
    reader.template read_pointer<Impl>(object, version);
    pointer = object;
  }
};

// (implementation name, base name) -> loader; maximum load factor 1, 8
// buckets to start with.
template <class Reader>
class LoaderRegistry {
 public:
  using Key = std::pair<std::string, std::string>;

  LoaderRegistry() {
    loaders_.max_load_factor(1.0f);
    loaders_.rehash(8);
  }

  // Enters the loader under the key, replacing one registered before.
  void set(const std::string& implementation, const std::string& base,
           std::shared_ptr<VirtualLoader<Reader>> loader) {
    loaders_[Key(implementation, base)] = std::move(loader);
  }
  // Null when the pair is not registered.
  std::shared_ptr<VirtualLoader<Reader>> find(const std::string& implementation,
                                              const std::string& base) const {
    auto it = loaders_.find(Key(implementation, base));
    return it == loaders_.end() ? nullptr : it->second;
  }
  size_t size() const { return loaders_.size(); }

 private:
  std::unordered_map<Key, std::shared_ptr<VirtualLoader<Reader>>, ClassNamePairHash> loaders_;
};

// The text of a registry miss (the XML reader puts its line in front).
std::string loader_not_registered_error(const std::string& implementation, const std::string& base);
// The text of a pair whose base names another interface than the member's.
std::string loader_wrong_interface_error(const std::string& implementation, const std::string& base);

// Registers the loader of (Base, Impl) for a reader under the two names.
template <class Base, class Impl, class Reader>
void register_loader(Reader& reader, const std::string& implementation_name, const std::string& base_name) {
  static_assert(std::is_base_of_v<Base, Impl>, "the implementation must derive from the base");
  reader.loaders().set(implementation_name, base_name, std::make_shared<LoaderImpl<Base, Impl, Reader>>());
}

}  // namespace vesk_serialization

#endif  // SERIALIZATION_LOADER_REGISTRY_H_
