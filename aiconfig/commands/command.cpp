/*
 * Builds the usage texts shared by the commands and settles their paths before they run, filling
 * in a game folder left out or copying standard input.
 */
#include "commands/command.h"

#include <iostream>

#include "files.h"
#include "find/game_choice.h"
#include "output/failure.h"
#include "output/shell_quote.h"

std::string UsageLine(const Command& command) {
  const std::string arguments = command.arguments;
  return std::string("Usage: aiconfig ") + command.name + (arguments.empty() ? "" : " ") +
         arguments;
}

std::string UsageAndMore(const Command& command) {
  return UsageLine(command) +
         "\nfor more, run: " + shell_quote::Suggested(std::string("help ") + command.name);
}

int GameFolderWhenLeftOut(const Command& command, bool json, std::ostream& out,
                          std::string& folder) {
  if (!folder.empty()) return 0;
  // Under JSON the line naming the folder goes to standard error, which keeps standard output a
  // single document.
  return ChooseGameFolder(command.name, folder, json ? std::cerr : out);
}

int TakeStandardInput(std::string& path) {
  if (!files::IsStandardInput(path)) return 0;
  std::string problem;
  if (!files::SpoolStandardInput(problem)) return ReportRefusal(problem);
  path = files::kStandardInputName;
  return 0;
}
