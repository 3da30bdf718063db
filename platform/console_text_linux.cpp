/*
 * Text crosses between QString and the locale's 8-bit encoding in both directions, so characters
 * that encoding lacks do not survive.
 */
#include "console_text.h"

namespace platform {

void writeConsoleText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QStringList commandArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace platform
