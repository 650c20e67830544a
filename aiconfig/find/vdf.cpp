/*
 * Parses text of keys, each with a value or a { } block, into a tree of Nodes and takes library
 * paths from it. ReadLibraryFolders checks the file's kind, reads it up to a limit and turns away
 * bytes that are not text, then hands them to Parse and the tree to LibraryPaths. Within Parse a
 * Reader moves one position, at_, through the text: Block calls itself for a nested block, and
 * Word reads a key or a value. The first failure stores a problem with its line and ends the
 * parse.
 */
#include "find/vdf.h"

#include <cctype>

#include "base/any_case.h"
#include "files.h"
#include "output/output.h"

namespace vdf {

namespace {

// A key as a problem quotes it: a broken file's "key" can be the whole file.
constexpr std::size_t kQuotedKeyBytes = 40;

std::string QuotedKey(const std::string& key) {
  return "\"" + output::Shortened(key, kQuotedKeyBytes) + "\"";
}

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // Entries up to the end of the text (depth 0) or up to the closing brace of a block.
  bool Block(Node& block, int depth) {
    // The top level is depth 0 and a nested block is one deeper, so this bounds the recursion.
    if (depth > kMaxDepth) return Fail("blocks nest deeper than " + std::to_string(kMaxDepth));
    while (true) {
      SkipSpaceAndComments();
      if (at_ == text_.size()) {
        if (depth == 0) return true;
        return Fail("a block is not closed by }");
      }
      const char c = text_[at_];
      if (c == '}') {
        if (depth == 0) return Fail("} closes no block");
        ++at_;
        return true;
      }
      if (c == '{') return Fail("{ where a key was expected");
      // Keys are counted over all depths, so the limit holds for the whole tree and not for one
      // block.
      if (++entries_ > kMaxEntries) {
        return Fail("more than " + std::to_string(kMaxEntries) + " keys");
      }
      Node node;
      // No space, brace or comment stands here, so even a bare key takes at least one character
      // and the loop moves on.
      if (!Word(node.key)) return false;
      // A condition may stand before a block as after a value: "1" [$WIN32] { ... }.
      SkipCondition();
      SkipSpaceAndComments();
      if (at_ == text_.size()) return Fail("the key " + QuotedKey(node.key) + " has no value");
      if (text_[at_] == '{') {
        ++at_;
        node.is_block = true;
        if (!Block(node, depth + 1)) return false;
      } else if (text_[at_] == '}') {
        return Fail("the key " + QuotedKey(node.key) + " has no value");
      } else if (!Word(node.value)) {
        return false;
      }
      SkipCondition();
      // An entry joins its block only once it is whole, so a failed parse leaves out the one it
      // broke in.
      block.children.push_back(std::move(node));
    }
  }

  const std::string& problem() const { return problem_; }

 private:
  bool Fail(const std::string& what) {
    std::size_t line = 1;
    // The line is worked out from at_, so at_ must stand at the trouble when Fail is called.
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    problem_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  void SkipSpaceAndComments() {
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (std::isspace(c) || c == 0xEF || c == 0xBB || c == 0xBF) {  // a UTF-8 mark at the start
        ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  // A condition such as [$WIN32] on the rest of the entry's line.
  void SkipCondition() {
    // look runs ahead while at_ stays, so nothing is consumed when no condition follows. A
    // condition is not evaluated: its entry is kept whatever it says.
    std::size_t look = at_;
    while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t')) ++look;
    if (look >= text_.size() || text_[look] != '[') return;
    const std::size_t close = text_.find(']', look);
    const std::size_t end_of_line = text_.find('\n', look);
    // Without a further newline end_of_line is npos, the largest value, so the test also works on
    // the last line. A [ not closed on its line is left to be read as a word.
    if (close != std::string::npos && close < end_of_line) at_ = close + 1;
  }

  // A quoted string with its escapes, or a bare word up to space, a quote or a brace.
  bool Word(std::string& word) {
    // A bare word knows neither escapes nor comments inside it: a//b is one word.
    if (text_[at_] != '"') {
      const std::size_t start = at_;
      while (at_ < text_.size()) {
        const char c = text_[at_];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '{' || c == '}') break;
        ++at_;
      }
      word.assign(text_, start, at_ - start);
      return true;
    }
    // The quoted form appends to word, so the caller must pass it empty.
    const std::size_t start = at_++;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      // An escaped quote is taken here and so does not end the text. Both "D:\\Games" and
      // "D:\Games" give D:\Games, since \G is no escape, but \t becomes a tab.
      if (c == '\\' && at_ < text_.size()) {
        const char next = text_[at_++];
        switch (next) {
          case '\\':
          case '"':
            c = next;
            break;
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          default:  // kept as it stands: a lone backslash before another letter
            word += c;
            c = next;
        }
      }
      word += c;
    }
    if (at_ == text_.size()) {
      // Back to the opening quote, so that the problem names its line and not the last line of the
      // text.
      at_ = start;
      return Fail("a quoted text is not closed");
    }
    ++at_;
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  std::size_t entries_ = 0;
  std::string problem_;
};

// One to nine digits, by which LibraryPaths tells a library's entry from other keys: "0" and "12"
// pass, "-1" and "1234567890" do not.
bool IsNumber(const std::string& key) {
  if (key.empty() || key.size() > 9) return false;
  for (char c : key) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// True when a NUL byte has nothing but space before it. Parse would cut such bytes down to blank
// text and succeed with no entries, so this has to be asked first. An empty file gives false, as
// it holds no NUL.
bool IsNotText(const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string::npos) return false;
  for (std::size_t i = 0; i < nul; ++i) {
    if (!std::isspace(static_cast<unsigned char>(bytes[i]))) return false;
  }
  return true;
}

bool Parse(const std::string& text, Node& root, std::string& problem) {
  root = Node();
  root.is_block = true;
  // A NUL byte ends the text: what a crash leaves after a list that was written whole.
  const std::string until_nul = text.substr(0, text.find('\0'));
  // The reader keeps only a reference, so the shortened text needs a variable that outlives it.
  Reader reader(until_nul);
  if (reader.Block(root, 0)) return true;
  problem = reader.problem();
  return false;
}

// An entry is either the path itself, "1" "/mnt/games", or a block holding it, "1" { "path"
// "/mnt/games" }; both yield /mnt/games. Paths keep the file's order, and duplicates stay.
std::vector<std::string> LibraryPaths(const Node& root, bool* cut) {
  std::vector<std::string> paths;
  if (cut != nullptr) *cut = false;
  // Returns false to stop the walk. Exactly kMaxLibraries paths are no cut: the flag is set only
  // when one more turns up. An empty path takes no room.
  const auto take = [&](const std::string& path) {
    if (path.empty()) return true;
    if (paths.size() >= kMaxLibraries) {
      if (cut != nullptr) *cut = true;
      return false;
    }
    paths.push_back(path);
    return true;
  };
  for (const Node& top : root.children) {
    if (!top.is_block) continue;
    for (const Node& entry : top.children) {
      if (!IsNumber(entry.key)) continue;
      if (!entry.is_block) {
        if (!take(entry.value)) return paths;
        continue;
      }
      for (const Node& field : entry.children) {
        if (!field.is_block && any_case::SameIgnoringCase(field.key, "path") &&
            !field.value.empty()) {
          // The first path in the block that is not empty counts; later ones are ignored.
          if (!take(field.value)) return paths;
          break;
        }
      }
    }
    break;  // only the first block is the list
  }
  return paths;
}

ReadOutcome ReadLibraryFolders(const std::string& path, std::vector<std::string>& paths,
                               std::string& problem) {
  paths.clear();
  const files::FileState state = files::ReadState(path);
  if (state == files::FileState::kMissing) return ReadOutcome::kMissing;
  if (state != files::FileState::kFile) {
    problem = files::Describe(state);
    return ReadOutcome::kBroken;
  }
  std::string bytes;
  // One byte beyond the limit is asked for, so that a longer file is noticed below and not quietly
  // cut short.
  if (!files::ReadStart(path, kMaxFileSize + 1, bytes)) {
    problem = "cannot be read";
    return ReadOutcome::kBroken;
  }
  if (bytes.size() > kMaxFileSize) {
    problem = "is larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
    return ReadOutcome::kBroken;
  }
  if (IsNotText(bytes)) {
    problem = "is not a text file";
    return ReadOutcome::kBroken;
  }
  Node root;
  if (!Parse(bytes, root, problem)) return ReadOutcome::kBroken;
  bool cut = false;
  paths = LibraryPaths(root, &cut);
  // The paths up to the limit are still returned as kRead, so a problem that is set does not by
  // itself mean failure.
  if (cut) problem = "names more than " + std::to_string(kMaxLibraries) + " libraries";
  return ReadOutcome::kRead;
}

}  // namespace vdf
