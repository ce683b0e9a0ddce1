#include "tests/serialization/test_classes.h"

#include "serialization/loader_catalogue.h"

namespace testing_classes {

void register_test_classes() {
  using vesk_serialization::add_resource_class;
  add_resource_class<Component, Leaf>("Leaf", "Component");
  add_resource_class<Component, Holder>("Holder", "Component");
  add_resource_class<Engine, Holder>("Holder", "Engine");
  add_resource_class<Component, Picky>("Picky", "Component");
  add_resource_class<Component, Failing>("Failing", "Component");
}

}  // namespace testing_classes
