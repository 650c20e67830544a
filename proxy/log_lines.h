// The lines of the proxy's log, one macro each (one for the lines of all the exports), and the
// log's name: the proxy writes them with these formats, and aiconfig's doctor explains them from
// the same list, so that a line the proxy can write is one doctor knows. Each format ends with the
// thread's last-error code as "(%u)" and CR LF. Plain string literals, so that the proxy's
// formatted output (checked as ms_printf) and its bytes stay exactly what they were; no other code
// is in this header.
#pragma once

#include "forwarded_exports.h"

// The log's name, in the game folder (the proxy's working folder, where the game starts).
#define KIT_PROXY_LOG_NAME "VAVIra_Ostrel_log.txt"

// The game's text that the proxy looks for, and the text it puts in its place.
#define KIT_GAME_TEXT "dark crusade"
#define KIT_NEW_TEXT "winter assault"
// What the four lines on the text say of it.
#define KIT_TEXT_CHANGE "string \"" KIT_GAME_TEXT "\" with \"" KIT_NEW_TEXT "\""

// Step 1: the log was opened. Argument: the last-error code after the open.
#define KIT_LOG_OPENED "Log opened (%u)\r\n"
// Step 2: the game's module was loaded. Arguments: its handle (0: failed), the error code.
#define KIT_LOG_LOAD_LIBRARY "LoadLibrary(\"" KIT_GAME_MODULE "\") -> %lu (%u)\r\n"
// The module did not load; the proxy refuses its own load and so the game's start.
#define KIT_LOG_CLOSING_NO_LIBRARY "Log closing as library not found (%u)\r\n"
// Steps 3 on: one line for each export the proxy forwards (forwarded_exports.h), in the list's
// order. Arguments: the address of the game module's function (0: not found), the error code.
#define KIT_LOG_GET_PROC_ADDRESS(name) "GetProcAddress(hRelicDLL, \"" #name "\") -> %lu (%u)\r\n"
// One of them is missing; the proxy refuses its load.
#define KIT_LOG_CLOSING_NO_FUNCTIONS "Log closing as functions not found (%u)\r\n"
// The game's text made writable. Arguments: "true" or "false", the error code.
#define KIT_LOG_VIRTUAL_PROTECT "VirtualProtect(...) -> %s (%u)\r\n"
// One of four lines on the text: no readable memory at the text's place.
#define KIT_LOG_NOT_READABLE \
  "NOT replacing " KIT_TEXT_CHANGE " as the memory is not readable (%u)\r\n"
// The text there is another one. Arguments: its length, the text, the error code.
#define KIT_LOG_NOT_REPLACED "NOT replacing " KIT_TEXT_CHANGE "; %.*s (%u)\r\n"
// The text is the expected one, but its memory cannot be written.
#define KIT_LOG_NOT_WRITABLE \
  "NOT replacing " KIT_TEXT_CHANGE " as the memory is not writable (%u)\r\n"
// The text was replaced.
#define KIT_LOG_REPLACING "Replacing " KIT_TEXT_CHANGE " (%u)\r\n"
// The last line of a load that went through.
#define KIT_LOG_CLOSING "Log closing (%u)\r\n"
