// Functions the deliverables must not import: each appeared in a Windows newer than XP SP3, so a
// program importing it does not start on XP ("The procedure entry point ... could not be
// located"). One entry per function or family; `since` is the "Minimum supported client" of the
// function's page in the Windows API documentation (for msvcrt.dll, the Windows whose own
// msvcrt.dll first exports it: XP's has no secure-CRT "_s" functions and no invalid-parameter
// handler).
//
// A pattern is a function name, or a name with "*" at its start, its end or both, matching any
// text there. Names are compared exactly, DLL names without regard to case.
#pragma once

struct PostXpFunction {
  const char* dll;
  const char* pattern;
  const char* since;
};

inline constexpr PostXpFunction kPostXpFunctions[] = {
    {"kernel32.dll", "GetTickCount64", "Windows Vista"},
    {"kernel32.dll", "*ConditionVariable*", "Windows Vista"},
    {"kernel32.dll", "*SRWLock*", "Windows Vista (TryAcquireSRWLock*: Windows 7)"},
    {"kernel32.dll", "InitOnce*", "Windows Vista"},
    {"kernel32.dll", "Fls*", "Windows Vista"},
    {"kernel32.dll", "CreateSymbolicLink*", "Windows Vista"},
    {"kernel32.dll", "GetFileInformationByHandleEx", "Windows Vista"},
    {"kernel32.dll", "SetFileInformationByHandle", "Windows Vista"},
    {"kernel32.dll", "GetFinalPathNameByHandle*", "Windows Vista"},
    {"kernel32.dll", "CreateEventEx*", "Windows Vista"},
    {"kernel32.dll", "CreateMutexEx*", "Windows Vista"},
    {"kernel32.dll", "CreateSemaphoreEx*", "Windows Vista"},
    {"kernel32.dll", "QueryFullProcessImageName*", "Windows Vista"},
    {"kernel32.dll", "CompareStringEx", "Windows Vista"},
    {"kernel32.dll", "LocaleNameToLCID", "Windows Vista"},
    {"kernel32.dll", "LCIDToLocaleName", "Windows Vista"},
    {"kernel32.dll", "GetLocaleInfoEx", "Windows Vista"},
    {"kernel32.dll", "GetUserDefaultLocaleName", "Windows Vista"},
    {"kernel32.dll", "GetSystemDefaultLocaleName", "Windows Vista"},
    {"kernel32.dll", "EnumSystemLocalesEx", "Windows Vista"},
    {"kernel32.dll", "IsValidLocaleName", "Windows Vista"},
    {"kernel32.dll", "LCMapStringEx", "Windows Vista"},
    {"kernel32.dll", "ResolveLocaleName", "Windows 7"},
    {"kernel32.dll", "CancelIoEx", "Windows Vista"},
    {"kernel32.dll", "InitializeCriticalSectionEx", "Windows Vista"},
    {"kernel32.dll", "GetSystemTimePreciseAsFileTime", "Windows 8"},
    {"advapi32.dll", "RegGetValue*", "Windows Vista (XP only in its x64 edition)"},
    {"advapi32.dll", "RegDeleteTree*", "Windows Vista"},
    {"user32.dll", "SetProcessDPIAware", "Windows Vista"},
    {"user32.dll", "ChangeWindowMessageFilter*", "Windows Vista (...Ex: Windows 7)"},
    {"comctl32.dll", "TaskDialog*", "Windows Vista"},
    {"msvcrt.dll", "*_s", "Windows Vista's msvcrt.dll"},
    {"msvcrt.dll", "_set_invalid_parameter_handler", "Windows Vista's msvcrt.dll"},
};
