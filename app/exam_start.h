#pragma once

// Start-up of a window that leads or follows an exam: the link as exam_link
// puts it together, the window attached to it, and for the lead the Rooms
// window.
// Called from main only when the command line asks for it, so a single timer
// never loads the broker library.

#include <memory>

#include "link_options.h"

class TForm9;

class ExamStart {
public:
    virtual ~ExamStart() = default;
};

std::unique_ptr<ExamStart> startExam(const exam_link::LinkOptions& options, TForm9& window);
