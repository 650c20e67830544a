// The addresses that the exports jump through, forward_NAME for each export NAME. Written once
// while the process attaches the library, only read afterwards; zero until then.
#ifndef OSTREL_PROXY_FORWARDING_H_
#define OSTREL_PROXY_FORWARDING_H_

#include <windows.h>

#include "forwarded_exports.h"

#define KIT_DECLARE_FORWARD(name, ordinal) extern FARPROC forward_##name;
extern "C" {
KIT_PROXY_EXPORTS(KIT_DECLARE_FORWARD)
}
#undef KIT_DECLARE_FORWARD

#endif  // OSTREL_PROXY_FORWARDING_H_
