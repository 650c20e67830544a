// Feeds arbitrary bytes to the reader of a store's library list: every input must end without a
// memory or undefined-behaviour fault, within the reader's depth and count bounds, and the paths
// taken from it must be at most the reader's cap; a refusal names its line and quotes at most a
// few words of the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "find/vdf.h"

namespace {

// "line N: the key \"<40 bytes>...\" has no value", the longest refusal, with room to spare.
constexpr std::size_t kLongestProblem = 120;

std::size_t CountKeys(const vdf::Node& node, int depth) {
  if (depth > vdf::kMaxDepth + 1) std::abort();
  std::size_t count = node.children.size();
  for (const vdf::Node& child : node.children) count += CountKeys(child, depth + 1);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vdf::Node root;
  std::string problem;
  if (vdf::Parse(bytes, root, problem)) {
    if (CountKeys(root, 0) > vdf::kMaxEntries) std::abort();
    if (vdf::LibraryPaths(root).size() > vdf::kMaxLibraries) std::abort();
  } else if (problem.compare(0, 5, "line ") != 0) {
    std::abort();  // every refusal names its line
  } else if (problem.size() > kLongestProblem) {
    std::abort();
  }
  return 0;
}
