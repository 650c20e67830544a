// The addresses that the two exports jump through. Written once while the process attaches
// the library, only read afterwards; zero until then.
#ifndef OSTREL_PROXY_FORWARDING_H_
#define OSTREL_PROXY_FORWARDING_H_

#include <windows.h>

extern "C" {
extern FARPROC forward_get_dll_version;
extern FARPROC forward_get_dll_interface;
}

#endif  // OSTREL_PROXY_FORWARDING_H_
