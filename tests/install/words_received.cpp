// What a pasted command line hands the program it starts, for the cases of suggested commands:
//   words_received.exe WORD...        (put where the suggested program is) prints each word it
//                                      received, "word N: [TEXT]" in UTF-8, one a line
//   words_received.exe --cmd-c FILE    runs each line of FILE (UTF-8) as cmd /c LINE, exactly
//                                      as written, one after the other: a line pasted into
//                                      "cmd /c", as a shortcut or a script's call passes it
// The words are the C runtime's reading of the command line (wmain's), as the kit's programs
// read theirs.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring Wide(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], size);
  return text;
}

int RunEachAsCmdC(const wchar_t* list) {
  FILE* file = _wfopen(list, L"rb");
  if (file == nullptr) {
    std::fprintf(stderr, "words_received: cannot open the list\n");
    return 2;
  }
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
  char buffer[4096];
  int status = 0;
  while (std::fgets(buffer, sizeof(buffer), file) != nullptr) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    std::wstring command_line = L"cmd /c " + Wide(line);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(cmd.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::fprintf(stderr, "words_received: cmd did not start (error %lu)\n", GetLastError());
      status = 2;
      continue;
    }
    // A pasted line that never ends is a failed case, not a stuck test.
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 124);
      status = 2;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  std::fclose(file);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--cmd-c") return RunEachAsCmdC(argv[2]);
  for (int i = 1; i < argc; ++i) std::printf("word %d: [%s]\n", i, Utf8(argv[i]).c_str());
  std::fflush(stdout);
  return 0;
}
