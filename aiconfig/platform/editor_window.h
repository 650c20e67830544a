// Starting the AI Control window (editor_window_posix.cpp, editor_window_win32.cpp). On Windows
// the editor is started itself; elsewhere through a Wine or Proton, which find/editor_start.h
// chooses and hands here as a program with its words and environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Windows: starts the game folder's editor (editor_name in any letter case: the kit's file
// table names it) in that folder, without a shell, and returns at once; false with why in
// problem. Elsewhere always false: the editor starts through StartDetached.
bool OpenEditorWindow(const std::string& game_dir, const std::string& editor_name,
                      std::string& problem);

// A program to start, with its words (the program's own name not among them), the environment
// it gets on top of this one, and the folder it starts in.
struct ProgramStart {
  std::string program;  // a path
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string folder;
};

// Elsewhere than Windows: starts it on its own (a session of its own, standard input, output
// and error on /dev/null, never waited for), and returns once it runs; false with the system's
// reason in problem when it could not be started. On Windows always false.
bool StartDetached(const ProgramStart& start, std::string& problem);

// The path of a program of that name in a folder of $PATH that this user may run, or empty
// (Windows: always empty).
std::string FindOnPath(const std::string& name);
