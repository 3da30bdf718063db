#pragma once

// The exam day's timetable as the exams office exports it from the school's
// information system: a CSV file, one row per paper and room, read into
// plain sessions and papers. Standard C++ only. Every bad row is reported
// with its line number and what is wrong with it, and a file with any bad
// row gives no timetable at all: nothing is half loaded.
//
// The columns, named in a header row in any order (case and spaces aside):
//   date      2027-06-01
//   room      the room's account on the broker (one topic level)
//   start     09:00, the start of the reading time or of the writing
//   code      the board's and paper's code, e.g. 8300/1H
//   title     the paper's title as the board shows it
//   minutes   the writing time, 1 to 180
//   reading   the reading minutes before writing, 0 to 30 (may be left empty)
//   extra     the extra-time percentages, 1 to 200, separated by spaces or
//             '/', e.g. "25 50" (may be left empty)
// UTF-8 with or without a byte order mark; fields separated by commas or by
// semicolons (as a spreadsheet in a comma-decimal language exports it), the
// separator taken from the header row; fields may be quoted with '"'.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exam_day {

inline constexpr int maxReadingMinutes = 30;
inline constexpr int maxRowBytes = 1024;
inline constexpr int maxRows = 2000;

struct Date {
    int year = 0, month = 0, day = 0;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// One paper sat in one room.
struct TimetablePaper {
    int line = 0;          // in the file, for what the office shows of it
    Date date;
    std::string room;
    int startMinute = 0;   // of the day, 0 to 1439
    std::string code;
    std::string title;
    int minutes = 0;       // writing
    int readingMinutes = 0;
    std::vector<int> extraPercents;
    // Minutes after midnight of `date` at which writing starts and ends; the
    // end may lie on the next day.
    int writingStartMinute() const { return startMinute + readingMinutes; }
    int finishMinute() const { return writingStartMinute() + minutes; }
};

// Papers that start at the same date and time make one session, started
// together in all their rooms.
struct Session {
    Date date;
    int startMinute = 0;
    std::vector<TimetablePaper> papers;  // in the file's order
};

struct Timetable {
    std::vector<Session> sessions;  // by date and time
    int rooms() const;
    int papers() const;
    int days() const;
};

enum class RowProblem {
    NotUtf8,
    TooLong,
    Quote,           // a quoted field left open
    FieldCount,      // not as many fields as the header has columns
    MissingColumn,   // the header lacks a column (detail: its name)
    UnknownColumn,   // the header names a column that is none of ours
    RepeatedColumn,
    Date,
    Room,
    Start,
    Code,
    Title,
    Minutes,
    Reading,
    Extra,
    SameRoomTwice,   // two papers in one room overlap
    NoPapers,        // the file has a header and nothing else
    TooManyRows,
};

struct RowError {
    int line = 0;
    RowProblem problem = RowProblem::Date;
    std::string detail;  // the value as written, or the column's name
    friend bool operator==(const RowError&, const RowError&) = default;
};

struct TimetableReading {
    std::optional<Timetable> timetable;  // none when any row is bad
    std::vector<RowError> errors;        // in line order
};

TimetableReading readTimetable(std::string_view file);

}  // namespace exam_day
