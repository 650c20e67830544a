#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "base/utf8_pieces.h"
#include "files.h"
#include "platform/console.h"

namespace console {
namespace {
HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// The console's colours before the first tone, put back after each.
WORD Original() {
  static WORD original = [] {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(Output(), &info)) return info.wAttributes;
    return static_cast<WORD>(FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
  }();
  return original;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Standard output or error on a console: each write goes out at once as wide text, less the start
// of a character it cuts, which waits for the next write.
class ConsoleWriter : public std::streambuf {
 public:
  explicit ConsoleWriter(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return Write(&byte, 1) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return Write(text, static_cast<std::size_t>(count)) ? count : 0;
  }
  int sync() override { return 0; }  // nothing waits but a cut character

 private:
  bool Write(const char* text, std::size_t size) {
    const std::wstring wide = files::Widen(joiner_.Take(text, size));
    // Older consoles refuse one long write (their buffer is 64 KiB in all): pieces of a few
    // thousand characters, never cutting a surrogate pair.
    const std::size_t kPiece = 4096;
    std::size_t done = 0;
    while (done < wide.size()) {
      std::size_t count = wide.size() - done < kPiece ? wide.size() - done : kPiece;
      if (count == kPiece && wide[done + count - 1] >= 0xD800 && wide[done + count - 1] <= 0xDBFF) {
        --count;
      }
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(count), &written,
                         nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

  HANDLE console_;
  utf8_pieces::Joiner joiner_;
};

// Standard input on a console: what the player types, in UTF-8, one read of the console (as a
// rule one line) at a time.
class ConsoleReader : public std::streambuf {
 public:
  explicit ConsoleReader(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!Fill()) return traits_type::eof();
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  // The next text read, not empty; false at the end of the input.
  bool Fill() {
    const DWORD kRead = 4096;
    wchar_t buffer[kRead];
    while (!ended_) {
      DWORD got = 0;
      if (!ReadConsoleW(console_, buffer, kRead, &got, nullptr) || got == 0) {
        ended_ = true;
        break;
      }
      std::wstring wide = carried_ + std::wstring(buffer, got);
      carried_.clear();
      // A read that filled the buffer may have cut a line's "\r\n" or a surrogate pair: their
      // first half waits for the next read, which has the rest at once.
      const wchar_t last = wide[wide.size() - 1];
      if (got == kRead && (last == L'\r' || (last >= 0xD800 && last <= 0xDBFF))) {
        carried_ = last;
        wide.erase(wide.size() - 1);
      }
      // Ctrl+Z ends the input, as it did for the C library's text mode.
      const std::size_t stop = wide.find(L'\x1a');
      if (stop != std::wstring::npos) {
        wide.erase(stop);
        ended_ = true;
      }
      std::wstring lines;
      for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n') continue;
        lines += wide[i];
      }
      text_ = files::Narrow(lines);
      if (!text_.empty()) return true;
    }
    return false;
  }

  HANDLE console_;
  std::wstring carried_;
  std::string text_;
  bool ended_ = false;
};
}  // namespace

bool IsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(Output(), &mode) != 0;
}

namespace {
int ColumnsOf(HANDLE handle) {
  // The visible window, not the buffer: a buffer is often wider than what shows of it.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!IsConsole(handle) || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 0;
}
}  // namespace

int Columns() { return ColumnsOf(Output()); }
int ErrorColumns() { return ColumnsOf(GetStdHandle(STD_ERROR_HANDLE)); }

bool StartedInOwnConsole() {
  // The console's processes: this one alone when the console was made for it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool UsesAttributes() { return IsTerminal(); }

void SetTone(Tone tone) {
  const WORD background = Original() & 0xF0;
  WORD colour = FOREGROUND_INTENSITY;
  switch (tone) {
    case Tone::kError:
      colour |= FOREGROUND_RED;
      break;
    case Tone::kWarning:
      colour |= FOREGROUND_RED | FOREGROUND_GREEN;
      break;
    case Tone::kNote:
      colour |= FOREGROUND_GREEN | FOREGROUND_BLUE;
      break;
    case Tone::kOk:
      colour |= FOREGROUND_GREEN;
      break;
  }
  SetConsoleTextAttribute(Output(), static_cast<WORD>(background | colour));
}

void ResetTone() { SetConsoleTextAttribute(Output(), Original()); }

void SpeakUtf8() {
  // Never freed: the standard streams are used until the very end of the process.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) std::cin.rdbuf(new ConsoleReader(input));
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsConsole(output)) std::cout.rdbuf(new ConsoleWriter(output));
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(error)) std::cerr.rdbuf(new ConsoleWriter(error));
}
}  // namespace console
