#include "ai_settings.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Made by static initialisation before the main routine; released at process exit.
SettingsRecords g_settings_registry;
}  // namespace

AISettings::AISettings(const char* name)
    : szName(nullptr),
      iDancing(0),
      iAttackDelay(0),
      iTechSpeed(0),
      iHandicap(0),
      bAlternativeStrategies(0),
      bHarassing(0),
      bMultiBuildings(0),
      bRelicUnits(0),
      bDonations(0) {
  if (name != nullptr) {
    const std::size_t size = std::strlen(name) + 1;
    // Without memory for the copy the record stays nameless, which the section code treats
    // as the empty name; construction has no way to report it.
    szName = new (std::nothrow) char[size];
    if (szName != nullptr) std::memcpy(szName, name, size);
  }
  SettingsRegistry::Append(this);
}

AISettings::~AISettings() { delete[] szName; }

std::size_t SettingsRegistry::Count() { return g_settings_registry.size(); }

AISettings* SettingsRegistry::At(std::size_t index) { return g_settings_registry[index]; }

void SettingsRegistry::Append(AISettings* record) { g_settings_registry.push_back(record); }

const SettingsRecords& SettingsRegistry::Records() { return g_settings_registry; }

void SettingsRegistry::Remove(const AISettings* record) {
  g_settings_registry.erase(
      std::remove(g_settings_registry.begin(), g_settings_registry.end(), record),
      g_settings_registry.end());
}

void SettingsRegistry::Clear() { g_settings_registry.clear(); }
