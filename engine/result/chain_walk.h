// Helpers of the result module: collecting a chain of identifiers without
// recursion and without looping forever on a chain that comes back on itself.
#ifndef ENGINE_RESULT_CHAIN_WALK_H_
#define ENGINE_RESULT_CHAIN_WALK_H_

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ocr {
namespace internal {

// The identifiers from `start` along `next` up to the first negative one or
// the first one already met, in chain order.
template <class Next>
std::vector<int32_t> collect_chain(int32_t start, Next&& next) {
  std::vector<int32_t> chain;
  std::unordered_set<int32_t> seen;
  for (int32_t id = start; id >= 0 && seen.insert(id).second; id = next(id)) chain.push_back(id);
  return chain;
}

}  // namespace internal
}  // namespace ocr

#endif  // ENGINE_RESULT_CHAIN_WALK_H_
