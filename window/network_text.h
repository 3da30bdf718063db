#pragma once

// A text that came from the network or from a certificate (a room's name,
// its screens, what it says it shows, a broker's name in a connection
// problem), as a window shows it: one line of plain characters, never markup.
// Line breaks and tabs become spaces; other control characters and the marks
// that turn text right to left are shown as U+FFFD, so a name cannot hide or reorder what stands beside it; a long
// text is cut with an ellipsis, so no sender decides how much is drawn.

#include <QString>
#include <QStringList>

namespace network_text {

inline constexpr int maxShownChars = 80;

QString shown(const QString& text, int maxChars = maxShownChars);

// A tooltip of such texts, one a line: escaped rich text, since a tooltip
// takes for markup whatever looks like it.
QString toolTip(const QStringList& lines);

}  // namespace network_text
