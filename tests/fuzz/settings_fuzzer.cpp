// Feeds arbitrary bytes to the load walk of the five editor records: every input must come to an
// end without a memory or undefined-behaviour fault, and a read-back of what was written must
// give the same values. aiconfig's check runs over the same bytes, and must find nothing to say
// about the editor's own text.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ai_settings.h"
#include "error_report.h"
#include "settings/check.h"

namespace {
void IgnoreMessage(const char*) {}

bool SameFlag(std::uint8_t a, std::uint8_t b) { return (a != 0) == (b != 0); }

bool SameValues(const AISettings& a, const AISettings& b) {
  return a.iDancing == b.iDancing && a.iAttackDelay == b.iAttackDelay &&
         a.iTechSpeed == b.iTechSpeed && a.iHandicap == b.iHandicap &&
         SameFlag(a.bAlternativeStrategies, b.bAlternativeStrategies) &&
         SameFlag(a.bHarassing, b.bHarassing) && SameFlag(a.bMultiBuildings, b.bMultiBuildings) &&
         SameFlag(a.bRelicUnits, b.bRelicUnits) && SameFlag(a.bDonations, b.bDonations);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (SetErrorReporter(IgnoreMessage), true);
  (void)quiet;
  SettingsRegistry::Clear();
  AISettings easy("Easy"), standard("Standard"), hard("Hard"), harder("Harder"), insane("Insane");
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  LoadSettingsStream(in);

  std::stringstream written;
  AISettings* const levels[] = {&easy, &standard, &hard, &harder, &insane};
  for (AISettings* record : levels) record->WriteSection(written);
  SettingsRegistry::Clear();
  AISettings e2("Easy"), s2("Standard"), h2("Hard"), hr2("Harder"), i2("Insane");
  LoadSettingsStream(written);
  AISettings* const again[] = {&e2, &s2, &h2, &hr2, &i2};
  for (int i = 0; i < 5; ++i) {
    // "Hard" reads the first section whose header holds its name; in registry order that is
    // its own, so all nine values must come back (a flag as true or false).
    if (!SameValues(*again[i], *levels[i])) std::abort();
  }
  SettingsRegistry::Clear();

  CheckText(std::string(reinterpret_cast<const char*>(data), size), 0);
  // Values beyond the window's may be written; the text itself must give no finding.
  for (const Finding& finding : CheckText(written.str(), 0).findings) {
    const std::string code = finding.code();
    if (code != "out-of-range" && code != "odd-attack-delay") std::abort();
  }
  return 0;
}
