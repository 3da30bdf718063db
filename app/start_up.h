#pragma once

// What the program settles before its application connects to a display:
// answers that need no window, and the display platform where Qt's own
// choice would end in an abort.

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

struct CommandLine;

// --help, --version and a bad command line are answered here, on a console
// without a display too; so is a start that has no display to show the
// window on. Returns the exit status then, nothing when the window is to be
// shown. On a Wayland session without Qt's Wayland plugin the program runs on
// X11 where the session offers it (Xwayland), without Qt's warning.
std::optional<int> answerBeforeDisplay(int argc, char* argv[]);

// The command line as the program reads it: as typed, in any language
// (platform/console_text.h), less what Qt's application takes for itself
// (-platform, -display ...). To be read before the application takes them.
QStringList programArguments(int argc, char* argv[]);

// Qt's application takes --title as the first window's title; the hall
// view's --title is the program's own. The arguments for the application
// without it.
struct QtArguments {
    std::vector<char*> argv;  // ends with a null pointer, as main's
    int argc = 0;             // lives as long as the application, which keeps a reference
};
QtArguments keepOwnTitleFromQt(int argc, char* argv[]);

// Prints the answer of a command line that ends the program (stdout for
// --help and --version, stderr for a bad one) and returns its exit status.
int printAnswer(const CommandLine& command);

// Runs `work` once, just after the first frame of the program's first window
// has been painted and handed to the display: what that frame does not show
// (the window's icon) waits for it, so the window comes up sooner.
void afterFirstFrame(std::function<void()> work);
