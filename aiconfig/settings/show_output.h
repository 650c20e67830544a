// What `show` prints of the five records after a load: the levels in the window's words (each
// slider's label, what the window does with a value it does not offer, the boxes), or the JSON
// object of the values.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "settings/levels.h"
#include "settings_wording.h"

// The value the window shows and keeps for a slider's stored value once its tab is shown: the
// slider's truncation to its step, then its range's nearest end for a position it does not have.
std::int32_t WindowKeeps(const wording::Slider& slider, std::int32_t value);

std::string ShowText(const std::string& file, const LoadOutcome& outcome,
                     const EditorLevels& levels);
nlohmann::ordered_json ShowJson(const std::string& file, const LoadOutcome& outcome,
                                const EditorLevels& levels);
