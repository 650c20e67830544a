// A unified difference of two texts, line by line, as diff -u prints it, for the previews of
// set, reset and format.
#pragma once

#include <string>

// The hunks that turn old_text into new_text, with three lines of context, under the headers
// "--- old_name" and "+++ new_name"; empty when the texts are the same. Lines end at "\n"; a last
// line without one is marked "\ No newline at end of file". Texts of many thousand lines that
// differ throughout are shown as one change of their differing middle, so time and memory stay
// bounded.
std::string UnifiedDiff(const std::string& old_text, const std::string& new_text,
                        const std::string& old_name, const std::string& new_name);
