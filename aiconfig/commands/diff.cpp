// aiconfig diff: what the editor reads from A and from B, level by level.
#include <cstdint>

#include "base/any_case.h"
#include "commands/command.h"
#include "commands/settings_change.h"
#include "commands/settings_file.h"
#include "output/document.h"
#include "output/failure.h"
#include "output/output.h"
#include "output/shell_quote.h"
#include "settings/levels.h"
#include "settings/message_capture.h"
#include "settings/missing_settings.h"
#include "settings/settings_paths.h"
#include "settings/show_output.h"
#include "settings_wording.h"

namespace {

// One file's side of the comparison: how its load went, and the values the editor's levels held
// afterwards. Take's EditorLevels is gone once it returns, so values must stand on its own and not
// point into it.
struct Snapshot {
  LoadOutcome outcome;
  Values values;
};

Snapshot Take(const std::string& file) {
  MessageCapture quiet;
  EditorLevels levels;
  Snapshot snapshot;
  snapshot.outcome = levels.Load(file, nullptr);
  snapshot.values = ValuesOf(levels);
  return snapshot;
}

// A file that could not be opened. A missing ".new" file is the kit's settings that install
// leaves in the game folder, which the editor never reads: the command was run somewhere else
// (the kit's folder, say).
Failure NotOpened(const std::string& file, files::FileState state) {
  const std::string new_end = ".ai.new";
  // The length test must come first: for a name shorter than the 7 characters of ".ai.new", such
  // as "a.new" with 5, the unsigned subtraction would wrap round and substr would throw. A ".new"
  // file that exists but cannot be opened gets the general message below.
  if (state == files::FileState::kMissing && file.size() >= new_end.size() &&
      any_case::SameIgnoringCase(file.substr(file.size() - new_end.size()), new_end)) {
    return OpenFailure(file, state, nullptr,
                       "install leaves Core/AIConfig.ai.new in the game folder, beside your own "
                       "settings, when the kit's differ from them: run this in the game folder");
  }
  return SettingsNotOpened(file, state, kMissingSettingsSentence);
}

// Takes both snapshots, then walks levels and keys once, filling the JSON array and the text lines
// side by side; json only picks which of the two is printed. The exit status follows differences
// alone, so two files that the window shows alike still give 1.
int Diff(const std::string& a, const std::string& b, bool json, std::ostream& out) {
  const std::string file_a = SettingsFileOf(a), file_b = SettingsFileOf(b);
  const Snapshot first = Take(file_a);
  // A is judged before B is loaded: when neither opens, only A is reported.
  if (!first.outcome.opened) {
    return ReportFailure(NotOpened(file_a, first.outcome.state));
  }
  const Snapshot second = Take(file_b);
  if (!second.outcome.opened) {
    return ReportFailure(NotOpened(file_b, second.outcome.state));
  }
  nlohmann::ordered_json differences = nlohmann::ordered_json::array();
  std::string lines;
  bool window_differs = false;  // some difference the window shows
  for (int i = 0; i < wording::kLevelCount; ++i) {
    const std::string level = wording::kLevelNames[i];
    const bool read_a = first.outcome.Read(i), read_b = second.outcome.Read(i);
    // A level read from one file only is a difference by itself, under the key "read". The keys
    // are compared all the same, so one level can add this entry and several more.
    if (read_a != read_b) {
      window_differs = true;
      differences.push_back({{"level", level}, {"key", "read"}, {"a", read_a}, {"b", read_b}});
      lines += level + (read_a ? ": read -> not read" : ": not read -> read") +
               " (where it is not read, the window keeps the values it had before)\n";
    }
    for (int key = 0; key < kSettingsKeyCount; ++key) {
      const std::int32_t va = first.values.of[i][key], vb = second.values.of[i][key];
      if (va == vb) continue;
      // The line is left open here: each branch below has to end it with a line feed, the last one
      // after a note on what the window shows.
      lines += ChangeLine(i, key, va, vb);
      // Flags have no slider, so this branch must continue before kSliders is indexed by key. JSON
      // gives them as true or false, without same_in_window.
      if (key >= kFirstFlagKey) {
        window_differs = true;
        differences.push_back(
            {{"level", level}, {"key", kSettingsKeys[key]}, {"a", va != 0}, {"b", vb != 0}});
        lines += "\n";
        continue;
      }
      // Two numbers that the slider takes to one position: the file differs, the window not.
      const wording::Slider& slider = wording::kSliders[key];
      const std::int32_t kept = WindowKeeps(slider, va);
      const bool same_in_window = kept == WindowKeeps(slider, vb);
      if (same_in_window) {
        char buffer[wording::kAttackDelayLabelSize];
        // kept is the position of both values here, so one label serves the two. The label may lie
        // in buffer, so it is copied into lines while buffer still exists.
        const char* label = wording::SliderLabel(slider, kept, buffer);
        lines +=
            std::string(": the window shows both as ") + (label != nullptr ? label : "") + "\n";
      } else {
        window_differs = true;
        lines += "\n";
      }
      differences.push_back({{"level", level},
                             {"key", kSettingsKeys[key]},
                             {"a", va},
                             {"b", vb},
                             {"same_in_window", same_in_window}});
    }
  }
  if (json) {
    nlohmann::ordered_json result = JsonDocument();
    result["a"] = file_a;
    result["b"] = file_b;
    // The two can disagree: when the only difference is a pair of slider numbers that come to one
    // position, same is false, same_in_window is true and the exit status is 1.
    result["same"] = differences.empty();
    result["same_in_window"] = !window_differs;
    result["differences"] = differences;
    out << output::JsonText(result) << std::endl;
  } else {
    out << "--- " << shell_quote::Shown(file_a) << "\n+++ " << shell_quote::Shown(file_b) << "\n"
        << lines;
    if (differences.empty()) {
      out << "the editor reads the same values from both\n";
    } else if (!window_differs) {
      out << "the files differ, but the window shows the same values for both\n";
    }
    out.flush();
  }
  return differences.empty() ? 0 : 1;
}

class DiffOptions final : public CommandOptions {
 public:
  void AddOptions(OptionParser& parser) override {
    parser.Flag("--json", json);
    // Which word is A depends on how many were given, so both go into one list and Finish tells
    // them apart.
    parser.Words("B", words_, 1, 2);
  }
  // With "x y", a_ is x and b_ is y; with "x" alone, a_ stays empty, which Run takes as left out,
  // and b_ is x. back() relies on the parser's minimum of one word.
  int Finish(const Command&) override {
    // One file: the game folder's settings against it.
    if (words_.size() == 2) a_ = words_[0];
    b_ = words_.back();
    return 0;
  }
  int Run(const Command& command, std::ostream& out) override {
    if (const int status = GameFolderWhenLeftOut(command, json, out, a_)) return status;
    if (const int status = TakeStandardInput(a_)) return status;
    if (const int status = TakeStandardInput(b_)) return status;
    return Diff(a_, b_, json, out);
  }

 private:
  std::vector<std::string> words_;  // [A] B, sorted out by Finish
  std::string a_;
  std::string b_;
};

}  // namespace

// A const at namespace scope is private to its file unless it is declared extern, and the command
// table has to reach this one.
extern const Command kDiffCommand = {
    "diff",
    "[--json] [A] B",
    "what the editor reads from A and from B, level by level",
    "  A, B       game folders or settings files (A left out: the game folder)\n"
    "  --json     one JSON object\n",
    {{0, "the same values"}, {1, "they differ"}, {2, "a file cannot be opened"}},
    {"aiconfig diff Core/AIConfig.ai Core/AIDefaultConfig.ai", "aiconfig diff --json . backup"},
    false,
    NewOptions<DiffOptions>,
};
