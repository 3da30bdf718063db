/*
 * Output and arguments each try a UTF-16 Windows call first and fall back to the C runtime's bytes
 * when it does not apply.
 */
#include "console_text.h"

#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace platform {

void writeConsoleText(std::FILE* stream, const QString& text)
{
    // WriteConsoleW bypasses the stream's buffer, so text already waiting there must go out first
    // to keep its order.
    std::fflush(stream);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which sends those to the UTF-8 branch.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()),
                      static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QStringList commandArguments(int argc, char* argv[])
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    if (wide && count == argc) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
    } else {
        // Split otherwise than the C runtime did: its own reading, lossy as it is.
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    // The array and its strings are one block, freed once; null is harmless here.
    LocalFree(wide);
    return arguments;
}

}  // namespace platform
