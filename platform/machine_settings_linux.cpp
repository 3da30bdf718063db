/*
 * Gives a null pointer, which callers must test before use.
 */
#include "machine_settings.h"

namespace platform {

std::unique_ptr<QSettings> machineExamSettings()
{
    return nullptr;
}

}  // namespace platform
