// What `show` prints of the five records after a load: the levels in the window's words (each
// slider's label, what the window does with a value it does not offer, the boxes), or the JSON
// object of the values.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "settings/levels.h"

std::string ShowText(const std::string& file, const LoadOutcome& outcome,
                     const EditorLevels& levels);
nlohmann::ordered_json ShowJson(const std::string& file, const LoadOutcome& outcome,
                                const EditorLevels& levels);
