#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

namespace platform {

// Writes a text of the program's own (--help, a command-line error) to
// standard output or standard error, readable in any language: on Linux in
// the locale's encoding; on Windows as Unicode to a console, and as UTF-8
// where the stream goes to a file or a pipe, since the ANSI code page of a
// Western Windows cannot hold a Chinese text.
void writeConsoleText(std::FILE* stream, const QString& text);

// The program's command line as it was typed, names of files in any language
// included: on Linux main's arguments in the locale's encoding; on Windows
// the command line's Unicode text, since main's arguments come in the ANSI
// code page, which turns a Chinese folder's name into question marks.
QStringList commandArguments(int argc, char* argv[]);

}  // namespace platform
