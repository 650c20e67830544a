// Feeds arbitrary bytes to doctor's reading of the proxy's log, as the end of a longer log and as
// a whole one: every input must end without a memory or undefined-behaviour fault, with at most
// the capped number of detail lines, all of them valid text for the JSON output.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "doctor/proxy_log.h"
#include "output/output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (bool cut : {false, true}) {
    const DoctorResult result = ExplainLog("VAVIra_Ostrel_log.txt", bytes, cut);
    if (result.details.size() > kMaxDetails + 2) std::abort();
    nlohmann::ordered_json json;
    json["message"] = result.message;
    json["details"] = result.details;
    output::JsonText(json);  // replaces what is not UTF-8; must never throw
  }
  return 0;
}
