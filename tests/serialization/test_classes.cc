/*
 * Fills the loader catalogue with the interface and class pairs of the tests; Holder is entered
 * once for each base.
 */
#include "tests/serialization/test_classes.h"

#include "serialization/loader_catalogue.h"

namespace testing_classes {

void register_test_classes() {
  using vesk_serialization::add_resource_class;
  add_resource_class<Component, Leaf>();
  add_resource_class<Component, Holder>();
  add_resource_class<Engine, Holder>();
  add_resource_class<Component, Picky>();
  add_resource_class<Component, Failing>();
}

}  // namespace testing_classes
