// "Did you mean": the choice nearest to a mistyped word, for commands, levels and keys.
#pragma once

#include <string>
#include <vector>

// The edit distance between two words, letter case ignored: insertions, deletions, changes and
// swaps of two neighbouring letters each count one. Words longer than 64 characters count as
// far from everything (no name is that long).
int EditDistance(const std::string& a, const std::string& b);

// The first choice nearest to word, when at most kSuggestDistance edits away and fewer edits than
// the word has letters; else empty.
constexpr int kSuggestDistance = 2;
std::string NearestChoice(const std::string& word, const std::vector<std::string>& choices);

// `unknown WHAT "WORD" (did you mean "X"?)`, or with nothing near,
// `unknown WHAT "WORD" (one of: A, B, C)`.
std::string UnknownWord(const std::string& what, const std::string& word,
                        const std::vector<std::string>& choices);
