// One command line of aiconfig: what the program's entry points (main.cpp) run, and what a test
// host may run many times in one process.
#pragma once

// Runs the command line ARGV (ARGC words, argv[0] the program's name, UTF-8 text) as aiconfig:
// prints to standard output and standard error and returns the exit status (0 success, 1 the
// files fail a check, 2 a refusal or a mistake in the command line, 3 aiconfig's own failure).
// Any failure that escapes a command (memory running out, a fault of aiconfig's own) ends it with
// one line and status 3, never with an abort; under --json the output is still one JSON object.
// Standard output and standard error get their control characters escaped, once per process.
// Several calls in one process are independent: each sets what it uses (JSON failures, colour)
// from its own words.
int RunCommandLine(int argc, const char* const* argv);
