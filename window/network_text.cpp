#include "network_text.h"

#include <algorithm>

namespace network_text {

namespace {

bool hidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 ||
           c == 0x2029 || c == 0xfeff;
}

}  // namespace

QString shown(const QString& text, int maxChars)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxChars + 1));
    int count = 0;
    // A character takes at most two UTF-16 units: no more than this is looked at.
    for (const char32_t c : text.left(2 * qsizetype(maxChars) + 2).toUcs4()) {
        if (count == maxChars) {
            out += QChar(0x2026);
            break;
        }
        if (c == u'\n' || c == u'\r' || c == u'\t')
            out += QLatin1Char(' ');  // one line: no line of its own to pass for ours
        else if (hidden(c))
            out += QChar(0xfffd);
        else
            out += QString::fromUcs4(&c, 1);
        ++count;
    }
    return out;
}

QString toolTip(const QStringList& lines)
{
    QStringList escaped;
    for (const QString& line : lines)
        escaped << shown(line).toHtmlEscaped();
    return QStringLiteral("<qt>") + escaped.join(QStringLiteral("<br>")) + QStringLiteral("</qt>");
}

}  // namespace network_text
