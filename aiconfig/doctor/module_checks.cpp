/*
 * Judges the proxy, the game's module and the editor by their PE headers and export tables.
 * ProxyLibrary and GameModule both end in ModuleCheck, which tests from coarse to fine and returns
 * at the first failure, so a result names one problem at a time. The proxy is held to names and
 * ordinals, the game's module to names alone. EditorProgram has a shorter sequence of its own,
 * since a program needs a window subsystem and no exports. Nothing is kept between calls.
 */
#include "doctor/module_checks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/any_case.h"
#include "doctor/check_table.h"
#include "files.h"
#include "forwarded_exports.h"
#include "kit/kit_files.h"
#include "log_lines.h"
#include "output/player_words.h"
#include "pe_file.h"

namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
// One bit among the header's characteristics, so it is tested with a mask and not by equality: the
// other bits vary from file to file.
constexpr std::uint16_t kFileIsDll = 0x2000;

// What to do about a name that is there but cannot be read as a file.
std::string Unreadable(const std::string& name, files::FileState state, const char* remedy) {
  std::string advice;
  switch (state) {
    case files::FileState::kDenied:
      advice = "Allow your user to read it.";
      break;
    case files::FileState::kLoop:
      advice = std::string("Replace the link with the file itself: ") + remedy;
      break;
    // Callers deal with kMissing and kFile before they come here, so this covers what is left
    // besides a denied file and a link loop.
    default:
      advice = std::string("Move it out of the way: ") + remedy;
      break;
  }
  return name + " " + files::Describe(state) + ". " + advice;
}

// "a", "a and b", "a, b and c".
std::string AndListed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last item is the one where i + 1 equals the size. With three items, item 1 gets ", " (2
    // is not 3) and item 2 gets " and " (3 is 3).
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Verdict on one module the game uses: present, a 32-bit Windows library with every function the
// proxy forwards.
DoctorResult ModuleCheck(const char* name, const std::string& game_dir, const char* wanted_name,
                         bool want_ordinals, const char* if_missing) {
  const std::string file = any_case::PathIn(game_dir, wanted_name);
  const std::string file_name = BelowGameFolder(game_dir, file);
  files::InputFile in;
  const files::FileState state = in.Open(file, true);
  if (state == files::FileState::kMissing) {
    return MakeResult(name, Verdict::kFault, file_name + " is missing: " + if_missing);
  }
  if (state != files::FileState::kFile) {
    return MakeResult(name, Verdict::kFault, Unreadable(file_name, state, if_missing));
  }
  const PeFile pe(in, in.size());
  // This test has to come first: the header fields read below mean nothing in a file that is not a
  // PE file.
  if (!pe.valid()) {
    return MakeResult(name, Verdict::kFault,
                      std::string(file_name) + " is not a Windows program file: " + if_missing);
  }
  // Both fields must fit. PE32+ is the 64-bit header layout, and the machine value alone does not
  // rule it out in a malformed file.
  if (pe.machine() != kMachineI386 || pe.is_pe32_plus()) {
    return MakeResult(name, Verdict::kFault,
                      std::string(file_name) +
                          " is not a 32-bit library: the 32-bit game cannot load it (error 193). "
                          "Use the 32-bit file.");
  }
  if ((pe.characteristics() & kFileIsDll) == 0) {
    return MakeResult(name, Verdict::kFault,
                      std::string(file_name) + " is a program, not a library: " + if_missing);
  }
  // A file with exactly kMaxSections sections passes; one more fails. The count is the one the
  // header declares.
  if (pe.declared_section_count() > PeFile::kMaxSections) {
    return MakeResult(name, Verdict::kFault,
                      file_name + " has " + std::to_string(pe.declared_section_count()) +
                          " sections, more than the " + std::to_string(PeFile::kMaxSections) +
                          " that Windows XP loads: " + if_missing);
  }
  const std::vector<PeFile::Export> exports = pe.Exports();
  // The proxy's exports in the order of their ordinals, as the game imports them.
  struct Wanted {
    const char* name;
    std::uint32_t ordinal;
  };
// Turns each entry of KIT_PROXY_EXPORTS into a {"name", ordinal} pair, with # making the string.
// Taking the table from that list means a function added there is checked here without another
// edit.
#define KIT_WANTED_EXPORT(name, ordinal) {#name, ordinal},
  Wanted wanted[] = {KIT_PROXY_EXPORTS(KIT_WANTED_EXPORT)};
#undef KIT_WANTED_EXPORT
  // Without the sort, missing functions would be reported in whatever order the shared list has
  // them.
  std::sort(std::begin(wanted), std::end(wanted),
            [](const Wanted& a, const Wanted& b) { return a.ordinal < b.ordinal; });
  std::vector<std::string> missing_names, names, ordinals;
  for (const Wanted& w : wanted) {
    names.push_back(w.name);
    ordinals.push_back(std::to_string(w.ordinal));
    const bool exported = std::any_of(exports.begin(), exports.end(), [&](const PeFile::Export& e) {
      // Name and ordinal must meet in the same export. If a wanted name sits at ordinal 3 instead
      // of 5, it counts as missing even when another function holds 5. One export can carry
      // several names, so its whole list is searched, and letter case counts.
      return std::find(e.names.begin(), e.names.end(), w.name) != e.names.end() &&
             (!want_ordinals || e.ordinal == w.ordinal);
    });
    if (!exported) {
      missing_names.push_back(want_ordinals ? names.back() + " @" + ordinals.back() : names.back());
    }
  }
  const std::string missing = AndListed(missing_names);
  // AndListed gives an empty text for an empty list, so the text itself shows whether anything is
  // missing.
  if (!missing.empty()) {
    return MakeResult(name, Verdict::kFault,
                      std::string(file_name) + " does not export " + missing +
                          " (error 127 at the game's start): " + if_missing);
  }
  // Said in a player's words: which functions, by which numbers, only a missing one needs.
  return MakeResult(name, Verdict::kOk,
                    std::string(file_name) + " is 32-bit and has every function " +
                        (want_ordinals ? "of " KIT_GAME_MODULE : "the game calls"));
}

}  // namespace

// The editor and aiconfig need no proxy: only the game loads it, so a folder without it is
// worth a warning only where the proxy's log shows that the game loads it.
DoctorResult ProxyLibrary(const std::string& game_dir) {
  const char* const proxy = kit_files::PathOf(kit_files::Role::kProxy);
  // Kept in a local because ModuleCheck receives advice.c_str(), a pointer that must stay valid
  // until that call returns.
  const std::string advice = InstallAdvice(game_dir, false);
  // Absence is settled here, before ModuleCheck, which would report a missing file as a fault
  // rather than a note or a warning.
  if (!any_case::FindInFolder(game_dir, proxy).found()) {
    if (any_case::FindInFolder(game_dir, KIT_PROXY_LOG_NAME).found()) {
      return MakeResult(kProxyLibraryCheck, Verdict::kWarning,
                        "Ostrel_Dll.dll is missing, but " KIT_PROXY_LOG_NAME
                        " shows that the game loads it: the game needs it to start. " +
                            InstallAdvice(game_dir));
    }
    return MakeResult(
        kProxyLibraryCheck, Verdict::kOk,
        std::string("no Ostrel_Dll.dll: ") + player_words::kWindow +
            " and aiconfig work without it; only a mod made for it loads it (to add it, " + advice +
            ")");
  }
  return ModuleCheck(kProxyLibraryCheck, game_dir, proxy, true, advice.c_str());
}

DoctorResult GameModule(const std::string& game_dir) {
  // With want_ordinals false, a function with the right name passes at whatever ordinal the module
  // exports it.
  return ModuleCheck(kGameModuleCheck, game_dir, KIT_GAME_MODULE, false,
                     "the game needs its own " KIT_GAME_MODULE
                     "; restore it from the game's installation.");
}

DoctorResult EditorProgram(const std::string& game_dir) {
  const std::string file = any_case::PathIn(game_dir, kit_files::PathOf(kit_files::Role::kEditor));
  const std::string file_name = BelowGameFolder(game_dir, file);
  files::InputFile in;
  const files::FileState state = in.Open(file, true);
  // A missing editor is only a warning, while a file that is there but unusable is a fault, both
  // here and in the tests below.
  if (state == files::FileState::kMissing) {
    return MakeResult(kEditorProgramCheck, Verdict::kWarning,
                      "aiconfig_editor.exe is not in the game folder, so the settings cannot be "
                      "edited in a window: " +
                          InstallAdvice(game_dir, false));
  }
  if (state != files::FileState::kFile) {
    return MakeResult(kEditorProgramCheck, Verdict::kFault,
                      Unreadable(file_name, state, "copy the one of the kit's 32-bit build."));
  }
  // valid() is asked first so that || skips the header fields of a file that is no PE file. The
  // five ways to fail share one message because the remedy is the same.
  const PeFile pe(in, in.size());
  // A program with a window: a console program, a driver or an EFI application is none.
  if (!pe.valid() || pe.machine() != kMachineI386 || pe.is_pe32_plus() ||
      (pe.characteristics() & kFileIsDll) != 0 || pe.subsystem() != PeFile::kSubsystemGui) {
    return MakeResult(kEditorProgramCheck, Verdict::kFault,
                      file_name +
                          " is not a 32-bit Windows program: copy the one of the kit's 32-bit "
                          "build.");
  }
  return MakeResult(kEditorProgramCheck, Verdict::kOk, file_name + " is a 32-bit Windows program");
}
