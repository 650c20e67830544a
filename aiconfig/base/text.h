// UTF-8 and the wide text of the Windows calls.
#pragma once

#include <string>

namespace text {
#ifdef _WIN32
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
#endif
}  // namespace text
