// The timetable's reader: files as spreadsheets export them (separators,
// byte order marks, quotes, line ends), every kind of bad row with its line
// number, and nothing read from a file with any bad row.

#include "timetable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using exam_day::Date;
using exam_day::readTimetable;
using exam_day::RowError;
using exam_day::RowProblem;

namespace {

const std::string header = "date,room,start,code,title,minutes,reading,extra\n";

// Each file spells the same paper in another way, so a single set of expectations serves them all.
// Titles differ between the rows and are checked after the loop.
TEST(TimetableTest, TheWaysASpreadsheetWritesOneDay)
{
    struct Row {
        const char* name;
        std::string file;
    };
    // The checks after the loop pick rows 1 and 3 by position, so a new case belongs at the end.
    const Row rows[] = {
        {"commas", header + "2027-06-01,hall-a,09:00,8300/1H,Mathematics Paper 1,90,5,25 50\n"},
        {"semicolons, a comma in a title", "date;room;start;code;title;minutes;reading;extra\n"
                                           "2027-06-01;hall-a;9:00;8300/1H;Mathematics, Paper 1;90;5;25/50\n"},
        {"byte order mark and CRLF", "\xef\xbb\xbf" "Date,Room,Start,Code,Title,Minutes,Reading,Extra\r\n"
                                     "2027-06-01,hall-a,09:00:00,8300/1H,Mathematics Paper 1,90,5,25 50\r\n"},
        {"columns in another order, quoted fields, empty lines",
         "title,code,room,date,start,minutes,extra,reading\n\n"
         "\"Mathematics \"\"Paper 1\"\"\",8300/1H,hall-a,2027-06-01,09:00,90,\"25 50\",5\n,,,,,,,\n"},
        {"trailing empty fields", header + "2027-06-01,hall-a,09:00,8300/1H,Mathematics Paper 1,90,5,25 50,,\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto reading = readTimetable(row.file);
        // The message after `<<` is evaluated only when the assertion fails, so `front()` is not
        // called on an empty list.
        ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().line;
        ASSERT_TRUE(reading.timetable);
        ASSERT_EQ(reading.timetable->sessions.size(), 1u);
        const exam_day::TimetablePaper& paper = reading.timetable->sessions[0].papers.at(0);
        EXPECT_EQ(paper.date, (Date{2027, 6, 1}));
        EXPECT_EQ(paper.room, "hall-a");
        // Times are minutes since midnight, so 09:00 is 540.
        EXPECT_EQ(paper.startMinute, 9 * 60);
        EXPECT_EQ(paper.code, "8300/1H");
        EXPECT_EQ(paper.minutes, 90);
        EXPECT_EQ(paper.readingMinutes, 5);
        EXPECT_EQ(paper.extraPercents, (std::vector<int>{25, 50}));
        EXPECT_EQ(paper.writingStartMinute(), 9 * 60 + 5);
        // 540 plus 5 minutes of reading plus 90 of writing is 635, or 10:35. The 25 and 50 percent
        // extra time is not part of this finish.
        EXPECT_EQ(paper.finishMinute(), 10 * 60 + 35);
    }
    // With semicolons as separators the comma belongs to the title; in the quoted file below, each
    // doubled quote becomes a single one.
    EXPECT_EQ(readTimetable(rows[1].file).timetable->sessions[0].papers[0].title, "Mathematics, Paper 1");
    EXPECT_EQ(readTimetable(rows[3].file).timetable->sessions[0].papers[0].title,
              "Mathematics \"Paper 1\"");
}

// The whole error list is compared, so a case fails on a wrong line, problem or quoted text, and
// also on an extra or missing error.
TEST(TimetableTest, EachBadRowNamedByItsLine)
{
    struct Row {
        const char* name;
        std::string body;  // after the header, which is line 1
        std::vector<RowError> errors;
    };
    const std::string good = "2027-06-01,hall-a,09:00,8300/1H,Maths,90,,\n";
    // The two room clashes depend on arithmetic. A 09:00 paper of 90 minutes with 50 percent extra
    // ends at 540 + 90 + 45 = 675, or 11:15, after the next start at 11:00. One from 23:30 for 90
    // minutes ends at 01:00, after the next day's 00:30 start. In both cases the later row gets
    // the error. For a wrong field count, the text is the number of fields found.
    const Row rows[] = {
        {"a date as the locale writes it", "01/06/2027,hall-a,09:00,8300/1H,Maths,90,,\n",
         {{2, RowProblem::Date, "01/06/2027"}}},
        {"the 30th of February", "2027-02-30,hall-a,09:00,8300/1H,Maths,90,,\n", {{2, RowProblem::Date, "2027-02-30"}}},
        {"a room that is no topic level", "2027-06-01,hall/a,09:00,8300/1H,Maths,90,,\n",
         {{2, RowProblem::Room, "hall/a"}}},
        {"24:10", "2027-06-01,hall-a,24:10,8300/1H,Maths,90,,\n", {{2, RowProblem::Start, "24:10"}}},
        {"no code", "2027-06-01,hall-a,09:00,,Maths,90,,\n", {{2, RowProblem::Code, ""}}},
        {"a title past 80 characters", "2027-06-01,hall-a,09:00,8300/1H," + std::string(81, 'x') + ",90,,\n",
         {{2, RowProblem::Title, std::string(81, 'x')}}},
        {"a paper longer than a run", "2027-06-01,hall-a,09:00,8300/1H,Maths,181,,\n",
         {{2, RowProblem::Minutes, "181"}}},
        {"minutes that are no number", "2027-06-01,hall-a,09:00,8300/1H,Maths,1h30,,\n",
         {{2, RowProblem::Minutes, "1h30"}}},
        {"too much reading time", "2027-06-01,hall-a,09:00,8300/1H,Maths,90,45,\n",
         {{2, RowProblem::Reading, "45"}}},
        {"extra time twice", "2027-06-01,hall-a,09:00,8300/1H,Maths,90,,25 25\n",
         {{2, RowProblem::Extra, "25 25"}}},
        {"several faults in one row, each said",
         "2027-13-01,hall-a,9.00,8300/1H,Maths,0,,\n",
         {{2, RowProblem::Date, "2027-13-01"}, {2, RowProblem::Start, "9.00"}, {2, RowProblem::Minutes, "0"}}},
        {"a field too few", "2027-06-01,hall-a,09:00,8300/1H,Maths,90,\n", {{2, RowProblem::FieldCount, "7"}}},
        {"a quote left open", "2027-06-01,hall-a,09:00,8300/1H,\"Maths,90,,\n", {{2, RowProblem::Quote, ""}}},
        {"not UTF-8 (Latin-1)", "2027-06-01,hall-a,09:00,8300/1H,Math\xe9matiques,90,,\n", {{2, RowProblem::NotUtf8, ""}}},
        {"a bad row among good ones, its own line", good + "\n2027-06-01,hall-b,09:00,X,Y,0,,\n",
         {{4, RowProblem::Minutes, "0"}}},
        {"a room's next session before the last extra time ends",
         "2027-06-01,hall-a,09:00,8300/1H,Maths,90,,50\n2027-06-01,hall-a,11:00,8300/2H,Maths 2,90,,\n",
         {{3, RowProblem::SameRoomTwice, "hall-a"}}},
        {"across midnight: the next day's first session meets it",
         "2027-06-01,hall-a,23:30,8300/1H,Maths,90,,\n2027-06-02,hall-a,00:30,8300/2H,Maths 2,60,,\n",
         {{3, RowProblem::SameRoomTwice, "hall-a"}}},
        {"a header and nothing else", "", {{1, RowProblem::NoPapers, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto reading = readTimetable(header + row.body);
        EXPECT_EQ(reading.errors, row.errors);
        // One bad row is enough to withhold the timetable, even when other rows in the file are
        // good.
        EXPECT_FALSE(reading.timetable) << "nothing is half loaded";
    }
}

TEST(TimetableTest, TheHeaderNamesEveryColumnOnce)
{
    // This file has no papers either, but the header error is the only one expected; the missing
    // rows are not reported on top of it.
    EXPECT_EQ(readTimetable("date,room,start,title,minutes\n").errors,
              (std::vector<RowError>{{1, RowProblem::MissingColumn, "code"}}));
    EXPECT_EQ(readTimetable("date,room,start,code,title,minutes,readng\n").errors,
              (std::vector<RowError>{{1, RowProblem::UnknownColumn, "readng"}}));
    EXPECT_EQ(readTimetable("date,room,start,code,title,minutes,room\n").errors,
              (std::vector<RowError>{{1, RowProblem::RepeatedColumn, "room"}}));
    // An empty file gives one error for each required column: date, room, start, code, title and
    // minutes.
    EXPECT_EQ(readTimetable("").errors.size(), 6u);
    // Reading time and extra time may be left out as columns.
    const auto reading = readTimetable("date,room,start,code,title,minutes\n2027-06-01,hall-a,09:00,X,Maths,90\n");
    ASSERT_TRUE(reading.timetable);
    EXPECT_EQ(reading.timetable->sessions[0].papers[0].readingMinutes, 0);
}

// The rows are out of order on purpose: sessions must come back sorted by date and start time.
TEST(TimetableTest, SessionsRoomsAndPapersOfADay)
{
    const auto reading = readTimetable(header +
                                       "2027-06-02,hall-a,09:00,B,Biology,60,,\n"
                                       "2027-06-01,hall-a,13:30,C,Chemistry,105,,25\n"
                                       "2027-06-01,hall-a,09:00,M,Mathematics,90,5,\n"
                                       "2027-06-01,hall-b,09:00,M,Mathematics,90,5,25 50\n"
                                       "2027-06-01,hall-a,09:00,P,Physics,60,,\n"
                                       "2027-06-01,room-12,23:00,N,Night paper,120,,\n");
    ASSERT_TRUE(reading.errors.empty()) << reading.errors.front().line;
    const exam_day::Timetable& day = *reading.timetable;
    // 1 June at 09:00, 13:30 and 23:00, then 2 June at 09:00. Mathematics and Physics share hall-a
    // at 09:00, which is allowed because they start together; the room clash concerns separate
    // sessions.
    ASSERT_EQ(day.sessions.size(), 4u);
    EXPECT_EQ(day.sessions[0].startMinute, 9 * 60);
    ASSERT_EQ(day.sessions[0].papers.size(), 3u) << "papers starting together in any room";
    EXPECT_EQ(day.sessions[0].papers[0].title, "Mathematics");
    EXPECT_EQ(day.sessions[0].papers[2].title, "Physics");
    EXPECT_EQ(day.sessions[1].startMinute, 13 * 60 + 30);
    // 23:00 is 1380, and 120 minutes more make 1500. The value runs past 1440 instead of wrapping
    // to 01:00, so a finish always compares as later than its start.
    EXPECT_EQ(day.sessions[2].papers[0].finishMinute(), 25 * 60) << "a finish on the next day";
    EXPECT_EQ(day.sessions[3].date, (Date{2027, 6, 2}));
    // Mathematics in two rooms counts as two papers, while hall-a counts as one room however many
    // rows name it.
    EXPECT_EQ(day.papers(), 6);
    EXPECT_EQ(day.rooms(), 3);
    EXPECT_EQ(day.days(), 2);
}

TEST(TimetableTest, TheSampleDayReads)
{
    // Opened in binary so that the reader gets the file's own bytes, with line ends left as they
    // are on Windows too. The path is a macro that the build has to define.
    std::ifstream file(TIMETABLE_SAMPLE, std::ios::binary);
    ASSERT_TRUE(file) << TIMETABLE_SAMPLE;
    std::stringstream text;
    text << file.rdbuf();
    const auto reading = readTimetable(text.str());
    ASSERT_TRUE(reading.errors.empty()) << "line " << reading.errors.front().line;
    // Lower bounds, so the sample can gain sessions and rooms without this test changing.
    EXPECT_GE(reading.timetable->sessions.size(), 3u);
    EXPECT_GE(reading.timetable->rooms(), 4);
}

}  // namespace
