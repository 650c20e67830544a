#include "cli/own_console.h"

#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

bool StartedInOwnConsole() {
#ifdef _WIN32
  // The console's processes: this one alone when the console was made for it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
#else
  return false;
#endif
}

void WaitBeforeTheConsoleCloses() {
  std::cout << "\nThis is a console program: open a command prompt in the game folder and type "
               "the commands there.\nPress Enter to close this window."
            << std::endl;
  std::cin.get();
}
