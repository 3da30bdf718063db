#include "machine_settings.h"

namespace platform {

std::unique_ptr<QSettings> machineExamSettings()
{
    // The 64-bit view, where the 64-bit MSI writes.
    return std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor Countdown\\Exams"),
                                       QSettings::Registry64Format);
}

}  // namespace platform
