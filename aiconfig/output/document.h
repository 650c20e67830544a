// Every JSON document that aiconfig prints starts with the number of its format. The number
// changes only when a field changes its meaning or goes away; new fields may come at any time.
#pragma once

#include <nlohmann/json.hpp>

constexpr int kJsonFormat = 1;

// An object holding only "format": kJsonFormat, for the document's other fields to follow.
inline nlohmann::ordered_json JsonDocument() {
  nlohmann::ordered_json document;
  document["format"] = kJsonFormat;
  return document;
}
