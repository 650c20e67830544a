/*
 * Tints the severity words of output lines. One flag, off until ChooseColour sets it, governs the
 * tinting, so text written earlier stays plain. WriteFindingLine finds the severity word, gets its
 * tone from ToneOf and passes it to WriteTinted, which writes it plain, between console attribute
 * calls or between escape sequences.
 */
#include "output/colour.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "output/output.h"
#include "output/player_words.h"

namespace {
bool g_colour = false;

const char* Escape(Tone tone) {
  switch (tone) {
    case Tone::kError:
      return "\033[1;31m";
    case Tone::kWarning:
      return "\033[1;33m";
    case Tone::kNote:
      return "\033[1;36m";
    case Tone::kOk:
      return "\033[1;32m";
  }
  return "";
}
}  // namespace

bool ParseColourChoice(const std::string& text, ColourChoice& choice) {
  if (text == "auto") {
    choice = ColourChoice::kAuto;
  } else if (text == "always") {
    choice = ColourChoice::kAlways;
  } else if (text == "never") {
    choice = ColourChoice::kNever;
  } else {
    return false;
  }
  return true;
}

void ChooseColour(ColourChoice choice) {
  if (choice == ColourChoice::kAuto) {
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    // TERM=dumb counts only where escape sequences would be used. An empty NO_COLOR, tested below,
    // counts as unset.
    const bool dumb = !console::UsesAttributes() && term != nullptr && std::string(term) == "dumb";
    g_colour = (no_colour == nullptr || *no_colour == '\0') && !dumb && console::IsTerminal();
  } else {
    g_colour = choice == ColourChoice::kAlways;
  }
}

bool ToneOf(const std::string& word, Tone& tone) {
  if (word == "error" || word == player_words::kProblem) {
    tone = Tone::kError;
  } else if (word == "warning") {
    tone = Tone::kWarning;
  } else if (word == "note") {
    tone = Tone::kNote;
  } else if (word == "ok") {
    tone = Tone::kOk;
  } else {
    return false;
  }
  return true;
}

void WriteFindingLine(std::ostream& out, const std::string& text) {
  // One line, whatever names it quotes.
  const std::string line = output::OneLineOf(text);
  std::size_t best = std::string::npos;
  std::string word;
  for (const char* severity : {"error", "warning", "note"}) {
    const std::size_t at = line.find(std::string(": ") + severity + ": ");
    // npos is the largest size_t, so a word that is not found never wins, and the earliest match
    // is kept whatever the list's order. In "a.ai:3: warning: x: error: y" warning matches at 6
    // and error at 18, so warning is tinted.
    if (at < best) {
      best = at;
      word = severity;
    }
  }
  if (best == std::string::npos) {
    out << line << "\n";
    return;
  }
  Tone tone = Tone::kNote;
  ToneOf(word, tone);
  // The 2 takes in the colon and space before the word, so the three pieces together give back the
  // whole line.
  out << line.substr(0, best + 2);
  WriteTinted(out, tone, word);
  out << line.substr(best + 2 + word.size()) << "\n";
}

void WriteTinted(std::ostream& out, Tone tone, const std::string& text) {
  if (!g_colour || &out != &std::cout) {
    out << text;
    return;
  }
  // What went before must be out first, in its own colour; the escape sequences go straight to
  // the C stream, past any filter that the text itself passes through.
  std::cout.flush();
  if (console::UsesAttributes()) {
    console::SetTone(tone);
    std::cout << text << std::flush;
    console::ResetTone();
    return;
  }
  std::fputs(Escape(tone), stdout);
  // Without this flush the sequence could wait in the C buffer while the text overtakes it.
  std::fflush(stdout);
  std::cout << text << std::flush;
  std::fputs("\033[0m", stdout);
  std::fflush(stdout);
}
