// aiconfig set: changes values of one level, a list of them or all, and saves as Apply does.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "commands/command.h"
#include "commands/settings_change.h"
#include "files.h"
#include "output/failure.h"
#include "output/suggest.h"
#include "settings/settings_paths.h"
#include "settings_wording.h"

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The plain names of the nine keys, in kSettingsKeys order.
const char* const kPlainNames[kSettingsKeyCount] = {
    "dancing",   "attack-delay",    "tech-speed",  "handicap", "alternative-strategies",
    "harassing", "multi-buildings", "relic-units", "donations"};

// Lower case, runs of spaces as one and none at either end: a window's label as a player types it.
std::string Folded(const std::string& text) {
  std::string folded;
  // A space is only remembered here and written before the next character that is not one. Leading
  // spaces are dropped because folded is still empty, and trailing ones because nothing follows: "
  // Early   Harassing " becomes "early harassing".
  bool space = false;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      space = !folded.empty();
      continue;
    }
    if (space) folded += ' ';
    space = false;
    folded += static_cast<char>(std::tolower(u));
  }
  return folded;
}

// A key by its plain name, its name in the file or the window's label ("Early Harassing"), in
// any letter case; -1 for none.
int KeyIndex(const std::string& name) {
  // The index returned is the one shared by kPlainNames, kSettingsKeys and kSettingCaptions, so
  // the three tables must keep the same order. The tables' names are lowered but their spaces are
  // not folded: a caption holding two spaces in a row would never match.
  const std::string folded = Folded(name);
  for (int key = 0; key < kSettingsKeyCount; ++key) {
    if (folded == kPlainNames[key] || folded == Lower(kSettingsKeys[key]) ||
        folded == Lower(wording::kSettingCaptions[key])) {
      return key;
    }
  }
  return -1;
}

// The three spellings KeyIndex accepts, in one list, which ParseAssignment hands to UnknownWord
// when a key is not found.
std::vector<std::string> KeyChoices() {
  std::vector<std::string> choices(kPlainNames, kPlainNames + kSettingsKeyCount);
  for (const char* key : kSettingsKeys) choices.push_back(key);
  for (const char* caption : wording::kSettingCaptions) choices.push_back(caption);
  return choices;
}

// A whole decimal 32-bit number, with an optional sign and nothing else.
bool ParseInteger(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // A sign alone, as in "-", leaves i at the end and is refused. So is text of more than 20
  // characters, even if the extra ones are leading zeros.
  if (i == text.size() || text.size() > 20) return false;
  for (std::size_t j = i; j < text.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old error must be wiped
  // first. Twenty nines overflow and set errno; 2147483648 fits a long long and is caught by the
  // INT32_MAX test instead. value is written only after both tests pass.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// Stores 1 or 0 and nothing else, and leaves value alone when it returns false. Spaces are not
// trimmed and other numbers are not taken: "2" is refused.
bool ParseFlag(const std::string& text, std::int32_t& value) {
  const std::string lower = Lower(text);
  if (lower == "true" || lower == "on" || lower == "yes" || lower == "1") {
    value = 1;
    return true;
  }
  if (lower == "false" || lower == "off" || lower == "no" || lower == "0") {
    value = 0;
    return true;
  }
  return false;
}

// SliderLabels fills the rows and returns how many it used; only those rows are copied into
// strings, so the result does not depend on the local array.
std::vector<std::string> LabelsOf(int slider) {
  char labels[wording::kMaxSliderLabels][wording::kAttackDelayLabelSize];
  const int count = wording::SliderLabels(slider, labels);
  return std::vector<std::string>(labels, labels + count);
}

// key is an index into kSettingsKeys; value is 0 or 1 for keys from kFirstFlagKey on. Neither has
// an initial value, so use them only after ParseAssignment has returned an empty string.
struct Assignment {
  int key;
  std::int32_t value;
};

// Checks one KEY=VALUE against what the window offers; an empty result when it is fine.
std::string ParseAssignment(const std::string& text, bool force, Assignment& assignment) {
  // Splits at the first "=", so "a=b=c" is key "a" with value "b=c".
  const std::string::size_type equals = text.find('=');
  if (equals == std::string::npos) return "expected KEY=VALUE, got \"" + text + "\"";
  const std::string name = text.substr(0, equals), value = text.substr(equals + 1);
  assignment.key = KeyIndex(name);
  if (assignment.key < 0) return UnknownWord("key", name, KeyChoices());
  const char* caption = wording::kSettingCaptions[assignment.key];
  // Check boxes come last in the key order, from kFirstFlagKey on. They return from this block
  // before force is looked at, so --force does not widen what they take.
  if (assignment.key >= kFirstFlagKey) {
    if (!ParseFlag(value, assignment.value)) {
      return std::string(caption) + ": expected on/off, true/false, yes/no or 1/0, got \"" + value +
             "\"";
    }
    return std::string();
  }
  // A number is tried first, then the window's words: "12 minutes" fails ParseInteger at the space
  // and goes to ValueOfLabel, while "12" never gets there.
  if (!ParseInteger(value, assignment.value) &&
      !wording::ValueOfLabel(assignment.key, value.c_str(), assignment.value)) {
    const std::vector<std::string> labels = LabelsOf(assignment.key);
    const std::string nearest = NearestChoice(value, labels);
    if (!nearest.empty()) {
      return std::string(caption) + ": unknown value \"" + value + "\" (did you mean \"" + nearest +
             "\"?)";
    }
    // Words listed in full, a value and its unit as the first and the last: 0 ... 20 minutes.
    const bool numbered = wording::kSliders[assignment.key].unit != nullptr;
    std::string words;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (numbered && i > 0 && i + 1 < labels.size()) continue;
      words += (words.empty() ? "" : numbered ? " ... " : ", ") + labels[i];
    }
    return std::string(caption) + ": expected a whole number or the window's words (" + words +
           "), got \"" + value + "\"";
  }
  // force skips only the test of what the window offers. The value has already been read as a
  // 32-bit number or a label, so "abc" or 2147483648 is refused with --force too.
  if (force) return std::string();
  const wording::Slider& slider = wording::kSliders[assignment.key];
  if (!wording::Offers(slider, assignment.value)) {
    return std::string(caption) + ": the window offers " +
           (slider.step == 2 ? "the even values " : "") +
           std::to_string(wording::LowestValue(slider)) + " to " +
           std::to_string(wording::HighestValue(slider)) + ", got " + value +
           " (--force stores it all the same)";
  }
  return std::string();
}

// Each assignment is KEY=VALUE, KEY a plain name ("attack-delay"), the file's ("iAttackDelay") or
// the window's label ("Attack Delay"), in any letter case and with runs of spaces as one.
int Set(const std::string& path, const std::string& level,
        const std::vector<std::string>& assignments, bool force, bool dry_run, std::ostream& out) {
  // Levels and assignments are all checked before the file is opened, so one bad KEY=VALUE among
  // several refuses the whole command and no part of it is applied.
  std::string problem;
  const std::vector<int> picked = ParseLevels(level, problem);
  if (picked.empty()) return ReportRefusal(problem + "; nothing written");
  if (assignments.empty()) return ReportRefusal("nothing to set: give KEY=VALUE; nothing written");
  std::vector<Assignment> parsed;
  for (const std::string& text : assignments) {
    Assignment assignment;
    problem = ParseAssignment(text, force, assignment);
    if (!problem.empty()) return ReportRefusal(problem + "; nothing written");
    parsed.push_back(assignment);
  }
  const std::string file = SettingsFileOf(path);
  if (const int refused = RefuseDefaultsFile(file, force)) return refused;
  EditorLevels levels;
  if (const int refused = LoadForChange(file, levels)) return refused;
  std::string bytes;
  const bool have_bytes = files::ReadAll(file, bytes);
  // Must be taken after the load and before the loop below, or Changes would compare the new
  // values with themselves.
  const Values before = ValuesOf(levels);
  for (int i : picked) {
    // Assignments go in the order given, so for a key named twice the last one wins: "dancing=1
    // dancing=2" stores 2.
    for (const Assignment& a : parsed) SetKeyValue(levels.at(i), a.key, a.value);
  }
  return Conclude(file, Changes(before, ValuesOf(levels)), bytes, have_bytes, levels, dry_run, out);
}

class SetOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--force", force_);
    parser.Flag("--dry-run", dry_run_);
    // [PATH] LEVEL KEY=VALUE...: sorted out by Finish, as only a KEY=VALUE holds "=".
    parser.Words("LEVEL", words_, 1, OptionParser::kAnyNumber);
  }
  int Finish(const Command& command) override {
    // A second word holding "=" is the first KEY=VALUE: the PATH was left out.
    const bool path_given = words_.size() < 2 || words_[1].find('=') == std::string::npos;
    const std::size_t first = path_given ? 1 : 0;
    if (path_given) path_ = words_[0];
    // A level and at least one KEY=VALUE must follow from first. ". hard" has two words where
    // three are needed and lacks KEY=VALUE; a single word is taken as the path, so LEVEL is
    // reported.
    if (words_.size() < first + 2) {
      Failure failure;
      failure.what =
          words_.size() > first ? "set: KEY=VALUE is required" : "set: LEVEL is required";
      failure.next = UsageAndMore(command);
      return ReportFailure(failure);
    }
    level_ = words_[first];
    assignments_.assign(words_.begin() + static_cast<std::ptrdiff_t>(first) + 1, words_.end());
    return 0;
  }
  int Run(const Command& command, std::ostream& out) override {
    // path_ is still empty here when Finish found no PATH; this call is given it to fill in before
    // Set uses it. A nonzero status from either check ends the command before any settings are
    // loaded.
    if (const int status = GameFolderWhenLeftOut(command, json, out, path_)) return status;
    if (const int status = TakeStandardInput(path_)) return status;
    return Set(path_, level_, assignments_, force_, dry_run_, out);
  }

 private:
  bool force_ = false;
  bool dry_run_ = false;
  std::vector<std::string> words_;  // the parser's, sorted out by Finish
  std::string path_;
  std::string level_;
  std::vector<std::string> assignments_;
};

}  // namespace

extern const Command kSetCommand = {
    "set",
    "[--force] [--dry-run] [PATH] LEVEL KEY=VALUE...",
    "change values and save as Apply does",
    "  PATH       a game folder or a settings file (default: the game folder)\n"
    "  LEVEL      Easy, Standard, Hard, Harder, Insane (any case), a list such\n"
    "             as hard,insane, or all\n"
    "  KEY=VALUE  KEY: dancing, attack-delay, tech-speed, handicap,\n"
    "             alternative-strategies, harassing, multi-buildings,\n"
    "             relic-units, donations, the file's own keys or the window's\n"
    "             labels (\"Early Harassing=off\"), in any letter case;\n"
    "             VALUE: a number, the window's words (Godlike, very slow,\n"
    "             Opponents Major, 12 minutes) or, for a check box, on/off,\n"
    "             true/false, yes/no, 1/0\n"
    "  --force    store any 32-bit number, not only what the window offers;\n"
    "             also write a file named AIDefaultConfig.ai\n"
    "  --dry-run  print the changes and the difference of the text; write nothing\n",
    {{0, "saved, nothing to change, or only shown (--dry-run)"},
     {2, "refused or failed: nothing written"}},
    {"aiconfig set . hard,insane dancing=Godlike \"handicap=Opponents Major\"",
     "aiconfig set --dry-run . all attack-delay=\"12 minutes\" donations=on"},
    false,
    NewOptions<SetOptions>,
};
