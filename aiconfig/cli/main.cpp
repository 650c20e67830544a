// aiconfig: reads, checks, changes and explains the settings files of the AI Control editor and
// the game folder they belong to, from a command line. It reads the files with the editor's own
// settings code, so what it reports is what the editor does.
#include <string>
#include <vector>

#include "cli/command_line.h"

#ifdef _WIN32
#include "files.h"
#include "platform/console.h"
#else
#include <csignal>
#endif

#ifdef _WIN32
// The wide command line, so that paths in any script reach the program whole; from here on all
// text is UTF-8, files are opened by their wide names (files_win32.cpp) and a console is read and
// written in wide text (console_win32.cpp).
int wmain(int argc, wchar_t** wargv) {
  console::SpeakUtf8();
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(files::Narrow(wargv[i]));
  // Double-clicked: the menu, which asks its way through and ends when the player quits it.
  if (argc == 1 && console::StartedInOwnConsole()) arguments.push_back("menu");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return RunCommandLine(static_cast<int>(arguments.size()), argv.data());
}
#else
int main(int argc, char** argv) {
  // A write past a file-size limit is a failed write with its message, not the end of the
  // process with a half-written save beside the settings file.
  std::signal(SIGXFSZ, SIG_IGN);
  return RunCommandLine(argc, argv);
}
#endif
