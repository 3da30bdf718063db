#include "console_text.h"

namespace platform {

void writeConsoleText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace platform
