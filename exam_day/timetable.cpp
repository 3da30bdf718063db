/*
 * Reads a comma- or semicolon-separated exam timetable and either returns its sessions in time
 * order or lists what is wrong, by line. readTimetable() takes the header first, to learn the
 * separator and which field holds which column, then checks the rows one by one with the small
 * parsers above it, which answer none or false for a bad field. Rows that pass are gathered as
 * papers, tested for clashes within a room and only then grouped into sessions by date and start.
 * One error anywhere withholds the whole timetable.
 */
#include "timetable.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "exam_details.h"
#include "link_rules.h"
#include "minutes.h"
#include "utf8.h"

namespace exam_day {

namespace {

// Rows are cut at the line feed alone, so a file with CRLF endings leaves a carriage return after
// the last field, which is dropped here.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A row's fields; none where a quoted field is left open. A quote inside a
// quoted field is written twice.
std::optional<std::vector<std::string>> fieldsOf(std::string_view row, char separator)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c == '"' && i + 1 < row.size() && row[i + 1] == '"')
                fields.back() += row[++i];
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"' && trimmed(fields.back()).empty()) {
            // Blanks before the opening quote are dropped. A quote after other text, as in 5" nib,
            // opens nothing and stays a character.
            fields.back().clear();
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // Trimming comes after the quotes are resolved, so blanks at either end inside quotes go too.
    for (std::string& field : fields)
        field = std::string(trimmed(field));
    return fields;
}

// The separator the header row uses: a semicolon where it has any outside
// quotes and no comma, as comma-decimal spreadsheets write; else a comma.
char separatorOf(std::string_view header)
{
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : header) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // The more frequent separator wins; a tie, such as a header with neither, gives the comma.
    return semicolons > commas ? ';' : ',';
}

// Takes digits only, so a sign, a blank or a decimal point gives none. The limit of four
// characters keeps the value at 9999 or below, so the sum cannot overflow; leading zeros pass, as
// in 09.
std::optional<int> wholeNumber(std::string_view text, int low, int high)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<Date> dateOf(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = wholeNumber(text.substr(0, 4), 2000, 2999);
    const auto month = wholeNumber(text.substr(5, 2), 1, 12);
    const auto day = wholeNumber(text.substr(8, 2), 1, 31);
    if (!year || !month || !day)
        return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gains its 29th day only in a leap year: 2028-02-29 passes, while 2100-02-29 is
    // refused because 2100 divides by 100 but not by 400.
    if (*day > days[*month - 1] + (*month == 2 && leap ? 1 : 0))
        return std::nullopt;
    return Date{*year, *month, *day};
}

// "9:05", "09:05" or "09:05:00": minutes after midnight.
std::optional<int> minuteOf(std::string_view text)
{
    if (text.size() == 8 && text.substr(5) == ":00")
        text.remove_suffix(3);
    const std::size_t colon = text.find(':');
    // The hour may have one or two digits, the minute must have two: in 9:05 the colon is at 1 and
    // 4 - 1 is 3, while 9:5 leaves 2 and is refused.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon != 3)
        return std::nullopt;
    const auto hour = wholeNumber(text.substr(0, colon), 0, 23);
    const auto minute = wholeNumber(text.substr(colon + 1), 0, 59);
    if (!hour || !minute)
        return std::nullopt;
    return *hour * 60 + *minute;
}

// Splits at blanks and slashes and skips empty parts, so "25 / 50" gives 25 and 50, and an empty
// field gives an empty list, not a failure. One bad or repeated percentage refuses the whole
// field.
std::optional<std::vector<int>> extraOf(std::string_view text)
{
    std::vector<int> percents;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" /", from), text.size());
        if (const std::string_view part = text.substr(from, end - from); !part.empty()) {
            const auto percent = wholeNumber(part, countdown::minExtraPercent, countdown::maxExtraPercent);
            if (!percent || std::find(percents.begin(), percents.end(), *percent) != percents.end())
                return std::nullopt;
            percents.push_back(*percent);
        }
        from = end + 1;
    }
    if (percents.size() > std::size_t(countdown::maxExtraTimes))
        return std::nullopt;
    return percents;
}

// Length is counted in code points, not bytes, so a two-byte letter counts once.
bool isRoom(std::string_view text)
{
    const auto codes = countdown::utf8Codes(text);
    if (!codes || codes->empty() || codes->size() > std::size_t(link_rules::names::maxLength))
        return false;
    const std::string_view forbidden(link_rules::names::forbiddenCharacters);
    return std::none_of(codes->begin(), codes->end(), [forbidden](char32_t c) {
        // The range test must come before the cast: U+012F cut to a char would be 0x2F, a slash.
        const bool separator = c < 0x80 && forbidden.find(char(c)) != std::string_view::npos;
        return separator || link_rules::inRanges(c, link_rules::names::forbiddenCodes);
    });
}

// Days since 1970-01-01, so that a session across midnight meets the next day's.
long long dayNumber(const Date& date)
{
    // Years are counted from March, which puts the leap day at the end of a year and lets one
    // formula place every month. For 1970-01-01 that gives y 1969, era 4, yearOfEra 369, dayOfYear
    // 306 and dayOfEra 135080; 4 * 146097 + 135080 - 719468 is 0.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097LL + dayOfEra - 719468;
}

// The order must match columnNames, whose index serves as the Column, and the columns that may be
// left out must stay last; Columns is the count.
enum Column { DateColumn, RoomColumn, StartColumn, CodeColumn, TitleColumn, MinutesColumn, ReadingColumn, ExtraColumn, Columns };
constexpr std::array<std::string_view, Columns> columnNames{"date", "room", "start", "code", "title", "minutes", "reading", "extra"};
constexpr int requiredColumns = ReadingColumn;  // the two after it may be left out

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

}  // namespace

int Timetable::rooms() const
{
    std::set<std::string> names;
    for (const Session& session : sessions)
        for (const TimetablePaper& paper : session.papers)
            names.insert(paper.room);
    return int(names.size());
}

int Timetable::papers() const
{
    int count = 0;
    for (const Session& session : sessions)
        count += int(session.papers.size());
    return count;
}

int Timetable::days() const
{
    std::set<Date> dates;
    for (const Session& session : sessions)
        dates.insert(session.date);
    return int(dates.size());
}

TimetableReading readTimetable(std::string_view file)
{
    TimetableReading reading;
    const auto fail = [&reading](int line, RowProblem problem, std::string detail = {}) {
        reading.errors.push_back({line, problem, std::move(detail)});
    };
    // A byte order mark would otherwise become part of the first column's name and make it
    // unknown.
    if (file.substr(0, 3) == "\xef\xbb\xbf")
        file.remove_prefix(3);

    std::array<int, Columns> columnAt;
    columnAt.fill(-1);
    std::size_t headerFields = 0;
    char separator = ',';
    bool haveHeader = false;
    int line = 0;
    int rows = 0;
    std::vector<TimetablePaper> papers;
    for (std::size_t from = 0; from < file.size();) {
        const std::size_t end = std::min(file.find('\n', from), file.size());
        // Rows are cut before quotes are looked at, so a quoted field cannot run over a line end;
        // its row fails with RowProblem::Quote.
        const std::string_view row = file.substr(from, end - from);
        from = end + 1;
        ++line;
        // Blank rows and rows of bare separators are skipped but still counted in `line`, so
        // errors point at the file's own line.
        if (row.find_first_not_of(" \t\r,;") == std::string_view::npos)
            continue;
        if (row.size() > std::size_t(maxRowBytes)) {
            fail(line, RowProblem::TooLong);
            continue;
        }
        if (!countdown::utf8Codes(row)) {
            fail(line, RowProblem::NotUtf8);
            continue;
        }
        if (!haveHeader) {
            haveHeader = true;
            separator = separatorOf(row);
            const auto names = fieldsOf(row, separator);
            if (!names) {
                fail(line, RowProblem::Quote);
                return reading;
            }
            headerFields = names->size();
            for (std::size_t i = 0; i < names->size(); ++i) {
                const std::string name = lowered((*names)[i]);
                const auto known = std::find(columnNames.begin(), columnNames.end(), name);
                if (known == columnNames.end())
                    fail(line, RowProblem::UnknownColumn, (*names)[i]);
                else if (columnAt[known - columnNames.begin()] >= 0)
                    fail(line, RowProblem::RepeatedColumn, name);
                else
                    columnAt[known - columnNames.begin()] = int(i);
            }
            for (int c = 0; c < requiredColumns; ++c)
                if (columnAt[c] < 0)
                    fail(line, RowProblem::MissingColumn, std::string(columnNames[c]));
            if (!reading.errors.empty())
                return reading;
            continue;
        }
        // The first row past maxRows ends the reading with a single error instead of one for each
        // further row.
        if (++rows > maxRows) {
            fail(line, RowProblem::TooManyRows);
            break;
        }
        auto fields = fieldsOf(row, separator);
        if (!fields) {
            fail(line, RowProblem::Quote);
            continue;
        }
        // A spreadsheet may write empty fields after the last column.
        while (fields->size() > headerFields && fields->back().empty())
            fields->pop_back();
        if (fields->size() != headerFields) {
            fail(line, RowProblem::FieldCount, std::to_string(fields->size()));
            continue;
        }
        // An absent column reads like an empty field, so leaving out `reading` means 0 minutes and
        // leaving out `extra` means none.
        const auto field = [&](Column c) -> std::string_view {
            return columnAt[c] < 0 ? std::string_view() : std::string_view((*fields)[columnAt[c]]);
        };
        TimetablePaper paper;
        paper.line = line;
        const auto date = dateOf(field(DateColumn));
        const auto start = minuteOf(field(StartColumn));
        const auto minutes = wholeNumber(field(MinutesColumn), countdown::minMinutes, countdown::maxMinutes);
        const auto readingMinutes =
            field(ReadingColumn).empty() ? std::optional<int>(0) : wholeNumber(field(ReadingColumn), 0, maxReadingMinutes);
        const auto extra = extraOf(field(ExtraColumn));
        const std::string_view code = field(CodeColumn);
        const std::string_view title = field(TitleColumn);
        // Remembering the count lets the checks below report every bad field of the row and still
        // drop the row if one of them failed.
        const std::size_t before = reading.errors.size();
        if (!date)
            fail(line, RowProblem::Date, std::string(field(DateColumn)));
        if (!isRoom(field(RoomColumn)))
            fail(line, RowProblem::Room, std::string(field(RoomColumn)));
        if (!start)
            fail(line, RowProblem::Start, std::string(field(StartColumn)));
        // The 32 counts bytes, while isDetailText() counts UTF-16 units.
        if (code.empty() || code.size() > 32 || !countdown::isDetailText(code))
            fail(line, RowProblem::Code, std::string(code));
        if (title.empty() || !countdown::isDetailText(title))
            fail(line, RowProblem::Title, std::string(title));
        if (!minutes)
            fail(line, RowProblem::Minutes, std::string(field(MinutesColumn)));
        if (!readingMinutes)
            fail(line, RowProblem::Reading, std::string(field(ReadingColumn)));
        if (!extra)
            fail(line, RowProblem::Extra, std::string(field(ExtraColumn)));
        if (reading.errors.size() != before)
            continue;
        paper.date = *date;
        paper.room = std::string(field(RoomColumn));
        paper.startMinute = *start;
        paper.code = std::string(code);
        paper.title = std::string(title);
        paper.minutes = *minutes;
        paper.readingMinutes = *readingMinutes;
        paper.extraPercents = *extra;
        papers.push_back(std::move(paper));
    }
    if (!haveHeader) {
        for (int c = 0; c < requiredColumns; ++c)
            fail(1, RowProblem::MissingColumn, std::string(columnNames[c]));
        return reading;
    }
    // Reported only when nothing else explains the empty result, as with a header alone.
    if (papers.empty() && reading.errors.empty())
        fail(line, RowProblem::NoPapers);

    // A room holds one session at a time: the next may start once the last
    // candidate of the one before, extra time included, has finished.
    const auto startOf = [](const TimetablePaper& paper) {
        return dayNumber(paper.date) * 24 * 60 + paper.startMinute;
    };
    // The largest extra time decides, rounded up to a whole minute: 90 minutes with 25 percent is
    // 6750 seconds, and (6750 + 59) / 60 gives 113 minutes.
    const auto lastFinish = [&startOf](const TimetablePaper& paper) {
        int percent = 0;
        for (const int p : paper.extraPercents)
            percent = std::max(percent, p);
        return startOf(paper) + paper.readingMinutes +
               (countdown::extraTimeSeconds(paper.minutes, percent) + 59) / 60;
    };
    // The pointers lead into `papers`, which must not grow or be moved while byRoom is in use.
    std::map<std::string, std::vector<const TimetablePaper*>> byRoom;
    for (const TimetablePaper& paper : papers)
        byRoom[paper.room].push_back(&paper);
    for (auto& [room, held] : byRoom) {
        std::stable_sort(held.begin(), held.end(), [&startOf](const TimetablePaper* a, const TimetablePaper* b) {
            return startOf(*a) < startOf(*b);
        });
        // Papers of one session share the room; a later session waits for
        // the last finish of every paper before it.
        long long busyUntil = 0;
        // No start can be -1, as dates begin in 2000, so a room's first paper opens a session.
        long long sessionStart = -1;
        for (const TimetablePaper* paper : held) {
            // A paper that starts at 09:00 and takes 113 minutes holds the room until 10:53: a
            // start at 10:52 clashes, 10:53 does not. A clashing start then becomes the current
            // session, so further papers at that start are not reported again.
            if (startOf(*paper) != sessionStart && startOf(*paper) < busyUntil)
                fail(paper->line, RowProblem::SameRoomTwice, room);
            if (startOf(*paper) != sessionStart)
                sessionStart = startOf(*paper);
            busyUntil = std::max(busyUntil, lastFinish(*paper));
        }
    }
    // Clashes were added after the row errors and by room name, so the list is brought back into
    // line order.
    std::sort(reading.errors.begin(), reading.errors.end(),
              [](const RowError& a, const RowError& b) { return a.line < b.line; });
    if (!reading.errors.empty())
        return reading;

    Timetable timetable;
    for (const TimetablePaper& paper : papers) {
        // Rooms play no part in the match: papers in different rooms at the same date and start
        // join one session, in the file's order.
        auto session = std::find_if(timetable.sessions.begin(), timetable.sessions.end(), [&](const Session& s) {
            return s.date == paper.date && s.startMinute == paper.startMinute;
        });
        if (session == timetable.sessions.end())
            session = timetable.sessions.insert(timetable.sessions.end(), Session{paper.date, paper.startMinute, {}});
        session->papers.push_back(paper);
    }
    std::stable_sort(timetable.sessions.begin(), timetable.sessions.end(), [](const Session& a, const Session& b) {
        return std::tie(a.date, a.startMinute) < std::tie(b.date, b.startMinute);
    });
    reading.timetable = std::move(timetable);
    return reading;
}

}  // namespace exam_day
