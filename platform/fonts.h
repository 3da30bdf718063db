#pragma once

namespace platform {

// The window asks for its faces by their Windows names (Times New Roman,
// Tahoma, DFKai-SB, Ebrima). Where the machine lacks one, this registers a
// close face under that name, so the layout keeps its names and still draws
// alike. Call once, after QApplication is constructed and before the window
// is built. Does nothing on Windows, which has all four.
void registerFontSubstitutes();

}  // namespace platform
