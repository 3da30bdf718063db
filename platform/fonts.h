#pragma once

namespace platform {

// Starts reading the system's font configuration on a second thread, so the
// first font look-up finds it read instead of reading it on the way to the
// first paint. Call before the application connects to the display; it is
// waited for by registerFontSubstitutes(). Does nothing on Windows.
void prepareFontLibrary();

// The window asks for its faces by their Windows names (Times New Roman,
// Tahoma, DFKai-SB, Ebrima). Where the machine lacks one, this registers a
// close face under that name, so the layout keeps its names and still draws
// alike. Call once, after QApplication is constructed and before the window
// is built. Does nothing on Windows, which has all four.
void registerFontSubstitutes();

}  // namespace platform
