#include "base/text_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kContext = 3;
// Above this many cells the table of common lines is not built (about 16 MB).
constexpr std::size_t kMaxTableCells = 4u * 1000u * 1000u;

struct Line {
  std::string text;
  bool ended;  // followed by "\n"
};

std::vector<Line> Lines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back({text.substr(start), false});
      break;
    }
    lines.push_back({text.substr(start, end - start), true});
    start = end + 1;
  }
  return lines;
}

bool Same(const Line& a, const Line& b) { return a.ended == b.ended && a.text == b.text; }

enum class Op { kKeep, kRemove, kAdd };
struct Edit {
  Op op;
  std::size_t old_index, new_index;  // the line's place in each text (the next one for the other)
};

// The edit script: the longest common lines of the middle, between a common start and end.
std::vector<Edit> Script(const std::vector<Line>& a, const std::vector<Line>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && Same(a[head], b[head])) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         Same(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
    ++tail;
  }
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < head; ++i) edits.push_back({Op::kKeep, i, i});
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMaxTableCells) {
    // common[i][j]: the most common lines of the middles from a[i], b[j] on.
    std::vector<std::uint32_t> common((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
      return common[i * (m + 1) + j];
    };
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        at(i, j) = Same(a[head + i], b[head + j]) ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && Same(a[head + i], b[head + j])) {
        edits.push_back({Op::kKeep, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        edits.push_back({Op::kRemove, head + i++, head + j});  // removals first, as diff -u
      } else {
        edits.push_back({Op::kAdd, head + i, head + j++});
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) edits.push_back({Op::kRemove, head + i, head});
    for (std::size_t j = 0; j < m; ++j) edits.push_back({Op::kAdd, head + n, head + j});
  }
  for (std::size_t k = 0; k < tail; ++k) {
    edits.push_back({Op::kKeep, head + n + k, head + m + k});
  }
  return edits;
}

std::string Range(std::size_t start, std::size_t count) {
  // diff -u numbers lines from 1; an empty range names the line before it.
  const std::size_t first = count == 0 ? start : start + 1;
  return std::to_string(first) + (count == 1 ? "" : "," + std::to_string(count));
}

void Put(std::string& out, char mark, const Line& line) {
  out += mark;
  out += line.text;
  out += '\n';
  if (!line.ended) out += "\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(const std::string& old_text, const std::string& new_text,
                        const std::string& old_name, const std::string& new_name) {
  const std::vector<Line> a = Lines(old_text), b = Lines(new_text);
  const std::vector<Edit> edits = Script(a, b);
  std::string out;
  std::size_t k = 0;
  while (k < edits.size()) {
    while (k < edits.size() && edits[k].op == Op::kKeep) ++k;
    if (k == edits.size()) break;
    // A hunk: from kContext lines before this change to kContext lines after the last change
    // that lies within twice kContext of the one before it.
    const std::size_t begin = k >= kContext ? k - kContext : 0;
    std::size_t end = k;
    std::size_t keeps = 0;
    for (std::size_t e = k; e < edits.size(); ++e) {
      if (edits[e].op == Op::kKeep) {
        if (++keeps > 2 * kContext) break;
      } else {
        keeps = 0;
        end = e + 1;
      }
    }
    const std::size_t stop = std::min(edits.size(), end + kContext);
    std::size_t old_count = 0, new_count = 0;
    for (std::size_t e = begin; e < stop; ++e) {
      if (edits[e].op != Op::kAdd) ++old_count;
      if (edits[e].op != Op::kRemove) ++new_count;
    }
    if (out.empty()) out = "--- " + old_name + "\n+++ " + new_name + "\n";
    out += "@@ -" + Range(edits[begin].old_index, old_count) + " +" +
           Range(edits[begin].new_index, new_count) + " @@\n";
    for (std::size_t e = begin; e < stop; ++e) {
      const Edit& edit = edits[e];
      if (edit.op == Op::kRemove) {
        Put(out, '-', a[edit.old_index]);
      } else if (edit.op == Op::kAdd) {
        Put(out, '+', b[edit.new_index]);
      } else {
        Put(out, ' ', a[edit.old_index]);
      }
    }
    k = stop;
  }
  return out;
}
