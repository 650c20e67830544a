// The words for what a player deals with, written once: help, doctor, the menu and the player's
// guide say these (a unit test holds the guide to them), so that a player meets one name for one
// thing wherever they read about it.
#pragma once

namespace player_words {

// The program a player changes the settings with: its window's title, as they see it.
inline constexpr char kWindow[] = "the AI Control window";
// The folder of the game's own files, where the kit is installed.
inline constexpr char kGameFolder[] = "the game folder";
// Core/AIConfig.ai of the game folder: the settings the game reads and the window edits.
inline constexpr char kYourSettings[] = "your settings";
// Core/AIConfig.ai as the kit ships it, which install puts beside yours when they differ.
inline constexpr char kKitSettings[] = "the kit's settings";
// Ostrel_Dll.dll: the library a mod set up for it loads in place of the game's VAVIra.dll. Only
// the guide's reference part and doctor's lines about that file speak of it.
inline constexpr char kProxy[] = "the proxy";

// What doctor calls a finding that stops the kit or the game, and one to look at: its lines
// begin with these, and the menu's verdict counts them.
inline constexpr char kProblem[] = "problem";
inline constexpr char kProblems[] = "problems";
inline constexpr char kWarning[] = "warning";
inline constexpr char kWarnings[] = "warnings";

// Words of the program's own making that a player does not use: the guide's first screen, the
// menu and help's summaries never show them (the reference parts may, where they explain them).
inline constexpr const char* kNotPlayersWords[] = {"fault", "dry run", "per-user copy",
                                                   "is no folder"};

}  // namespace player_words
