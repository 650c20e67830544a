// The menu's choices, as it lists them: the player's guide names them in its first screen and a
// unit test holds those names to this table.
#pragma once

namespace menu_words {

inline constexpr char kInstall[] = "install the kit";
inline constexpr char kUpgrade[] = "upgrade the kit to version ";  // then the version
inline constexpr char kRepair[] = "repair the kit (put back its files that changed)";
inline constexpr char kDoctor[] = "doctor: the full report";
inline constexpr char kUninstall[] = "uninstall the kit";
inline constexpr char kWindow[] = "open the AI Control window";
inline constexpr char kOtherFolder[] = "another game folder";
inline constexpr char kQuit[] = "quit";
inline constexpr char kTypeFolder[] = "type a folder";

inline constexpr const char* kChoices[] = {kInstall, kUpgrade,     kRepair, kDoctor,    kUninstall,
                                           kWindow,  kOtherFolder, kQuit,   kTypeFolder};

}  // namespace menu_words
