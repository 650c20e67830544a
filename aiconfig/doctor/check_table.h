// doctor's checks, one row each in the order doctor prints them: X(function, name). The name is
// the stable one that the JSON shows ("name"); this table is the only place where it is written,
// and a unit test holds each name to a golden case that shows it.
#pragma once

#define KIT_DOCTOR_CHECKS(X)           \
  X(InstallRecord, "install-record")   \
  X(SettingsFile, "settings-file")     \
  X(DefaultsFile, "defaults-file")     \
  X(CoreWritable, "core-writable")     \
  X(SaveLeftovers, "save-leftovers")   \
  X(VirtualStoreCopy, "virtual-store") \
  X(ProxyLibrary, "proxy-library")     \
  X(GameModule, "game-module")         \
  X(EditorProgram, "editor")           \
  X(KitVersions, "kit-version")        \
  X(ProxyBuild, "proxy-build")         \
  X(ProxyLog, "proxy-log")             \
  X(LetterCase, "letter-case")

// Each check's name as a constant: kInstallRecordCheck, kSettingsFileCheck, ...
#define KIT_DOCTOR_CHECK_NAME(function, name) inline constexpr char k##function##Check[] = name;
KIT_DOCTOR_CHECKS(KIT_DOCTOR_CHECK_NAME)
#undef KIT_DOCTOR_CHECK_NAME

// The one verdict given in place of every check when the folder is no game folder at all.
inline constexpr char kGameFolderCheck[] = "game-folder";

// Every name doctor's JSON can show: the folder's verdict, then the checks'.
inline constexpr const char* kDoctorCheckNames[] = {kGameFolderCheck,
#define KIT_DOCTOR_CHECK_LISTED(function, name) name,
                                                    KIT_DOCTOR_CHECKS(KIT_DOCTOR_CHECK_LISTED)
#undef KIT_DOCTOR_CHECK_LISTED
};
