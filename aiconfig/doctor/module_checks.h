// doctor's checks of the Windows program files in a game folder, read as PE files and never
// loaded: the proxy (Ostrel_Dll.dll) and the game's own module (VAVIra.dll) must each be a 32-bit
// library exporting every function the proxy forwards (proxy/forwarded_exports.h; the proxy at
// the ordinals the game imports them by), and the editor a 32-bit program. Each result says what
// the game or the player meets with the file as it is, and what to do.
#pragma once

#include <string>

#include "doctor/result.h"

// "proxy-library": the proxy. Its absence is only a note, as the editor and aiconfig need no
// proxy; a warning where the proxy's log shows that the game loads it.
DoctorResult ProxyLibrary(const std::string& game_dir);
// "game-module": the game's own module, which the proxy loads and forwards to.
DoctorResult GameModule(const std::string& game_dir);
// "editor": the AI Control window's program.
DoctorResult EditorProgram(const std::string& game_dir);
