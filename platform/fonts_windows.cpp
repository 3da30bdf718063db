#include "fonts.h"

namespace platform {

// Windows reads its font list in the system, not in the program.
void prepareFontLibrary() {}

// Windows has every face of the layout, under the very names it asks for.
void registerFontSubstitutes() {}

}  // namespace platform
