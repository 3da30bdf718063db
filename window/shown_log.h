#pragma once

// For bench/parts/exam.py: when TALVENOR_SHOWN_LOG names a file, a window on
// an exam link appends a line there each time what it shows changes, stamped
// with CLOCK_MONOTONIC, which every process on the machine shares and which
// libfaketime leaves alone with FAKETIME_DONT_FAKE_MONOTONIC=1, so windows
// whose wall clocks are shifted still compare on the real time:
//   <ms> step HH:MM:SS <phase>    a new second painted by the poll
//   <ms> state HH:MM:SS <phase>   a state adopted from the lead, or a click on the lead
//   <ms> link up|down
// Without the variable nothing is opened and every call returns at once.

#include <QString>

namespace shown_log {

bool enabled();
void shown(const char* kind, const QString& display);
void link(bool up);

}  // namespace shown_log
