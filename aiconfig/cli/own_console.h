// A console of aiconfig's own: the one a double click in Explorer opens.
#pragma once

// True when the program was started with a console of its own, as a double click in Explorer
// starts it: that console closes as soon as the program ends (never elsewhere than on Windows).
bool StartedInOwnConsole();
// Says how a console program is used and waits for Enter.
void WaitBeforeTheConsoleCloses();
