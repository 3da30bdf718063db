#include "fonts.h"

namespace platform {

// Windows has every face of the layout, under the very names it asks for.
void registerFontSubstitutes() {}

}  // namespace platform
