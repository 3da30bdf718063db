#pragma once

#include <QSettings>
#include <memory>

namespace platform {

// The exam link's settings that an administrator gave every user of this
// computer, read after the command line and before the user's own settings
// file: on Windows the values the MSI writes under
// HKEY_LOCAL_MACHINE\SOFTWARE\Talvenor Countdown\Exams, which users read and
// only administrators change. None on Linux (null), where each user's file
// serves.
std::unique_ptr<QSettings> machineExamSettings();

}  // namespace platform
