#pragma once

class QWidget;

// Lets the X server catch up with the window's painting between the clock's
// steps, so the next step's repaint does not wait for it. Does nothing on
// other platforms.
void settleWindowSoon(QWidget* window);
