#pragma once

// What the program settles before its application connects to a display:
// answers that need no window, and the display platform where Qt's own
// choice would end in an abort.

#include <optional>

struct CommandLine;

// --help, --version and a bad command line are answered here, on a console
// without a display too; so is a start that has no display to show the
// window on. Returns the exit status then, nothing when the window is to be
// shown. On a Wayland session without Qt's Wayland plugin the program runs on
// X11 where the session offers it (Xwayland), without Qt's warning.
std::optional<int> answerBeforeDisplay(int argc, char* argv[]);

// Prints the answer of a command line that ends the program (stdout for
// --help and --version, stderr for a bad one) and returns its exit status.
int printAnswer(const CommandLine& command);
