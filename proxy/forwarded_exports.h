/* The functions the proxy exports, each forwarded to the game module's function of the same
   name, one row each: X(name, ordinal). The rows are in the order the proxy looks them up in the
   game's module and logs them; the ordinal is the one the game imports the function by.
   Everything that names the exports expands this list: the library's .def file
   (Ostrel_Dll.def.in), the jumps (export_jumps.S), the addresses they jump through
   (forwarding.h), the attach and its log lines (ostrel_dll.cpp, log_lines.h) and doctor's check
   of both modules. Macros only: the assembler and the .def file's preprocessing read it too. */
#ifndef OSTREL_PROXY_FORWARDED_EXPORTS_H_
#define OSTREL_PROXY_FORWARDED_EXPORTS_H_

#define KIT_PROXY_EXPORTS(X) \
  X(GetDllVersion, 2)        \
  X(GetDllInterface, 1)

/* The game's own module, which the game loads the proxy in place of and which the proxy loads to
   forward to: its name in the game folder, as the proxy loads it, logs it and doctor looks for
   it. A plain string literal, so that texts are made of it at compile time. */
#define KIT_GAME_MODULE "VAVIra.dll"

#endif /* OSTREL_PROXY_FORWARDED_EXPORTS_H_ */
