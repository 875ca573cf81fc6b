// Where the program's command-line output goes on Windows.
#pragma once

namespace kresmar {

// On Windows the program is a GUI program and starts without a console, so
// what it prints goes nowhere unless it was redirected. Started from a
// command prompt, this connects standard output and standard error that are
// not redirected to that prompt's console (set to UTF-8). Returns true when
// the program's texts are to be written as UTF-8 (always on Windows), false
// where they are written in the local 8-bit encoding. Does nothing on other
// systems; safe to call more than once.
bool PrepareConsoleOutput();

}  // namespace kresmar
