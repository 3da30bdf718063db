#pragma once

#include <QString>
#include <cstdio>

namespace platform {

// Writes a text of the program's own (--help, a command-line error) to
// standard output or standard error, readable in any language: on Linux in
// the locale's encoding; on Windows as Unicode to a console, and as UTF-8
// where the stream goes to a file or a pipe, since the ANSI code page of a
// Western Windows cannot hold a Chinese text.
void writeConsoleText(std::FILE* stream, const QString& text);

}  // namespace platform
