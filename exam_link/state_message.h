#pragma once

// The messages an exam's timers exchange through the broker, as pure
// functions: no I/O, no clock of their own (the caller passes "now"). Every
// rejection carries a reason short enough for one log line, so a bad message
// is ignored visibly and never reaches the display.

#include <QByteArray>
#include <QString>
#include <optional>

#include "exam_details.h"
#include "link_rules.h"
#include "minutes.h"

namespace exam_link {

// Version 1 throughout: fields added since (the office's id, the exam's
// details) are optional, so a timer that does not know a field still reads
// the message. The rule for what comes: a new field is optional and a
// timer ignores fields it does not know; the version moves only for a change
// that an older timer would misread. These limits are the link's rules, which
// the room page shares (link_rules.h, from exam_link/link_rules.json).
inline constexpr int formatVersion = link_rules::message::formatVersion;
inline constexpr qsizetype maxMessageBytes = link_rules::message::maxMessageBytes;
using countdown::maxMinutes;
using countdown::minMinutes;
using countdown::maxDetailTextLength;
// An end time lies at most the minutes set after the moment the office
// sent it, on the office's own clock, with this much to spare.
inline constexpr qint64 endSlackMs = link_rules::message::endSlackMs;
// The largest whole number a message carries exactly (JSON numbers are
// doubles): sequences and random ids stay below it.
inline constexpr qint64 maxExactInteger = (1LL << 53) - 1;

enum class ExamPhase { Set, Running, Paused, Ended };

// What the lead's timer shows, enough for a room to show the same second
// without the lead: a run by the UTC time it ends, a pause by the time left.
struct ExamState {
    ExamPhase phase = ExamPhase::Set;
    int minutes = 30;      // the setting
    qint64 endsAtMs = 0;   // Running: UTC ms on the lead's clock when the run reaches zero
    qint64 msLeft = 0;     // Paused: the time left
    qint64 sequence = 0;   // grows with every message of one lead
    qint64 sentAtMs = 0;   // UTC ms on the lead's clock
    // The office that sent it, a random number new at every start (0: an
    // office that does not say). The times above are on this office's clock.
    qint64 lead = 0;
    // A new office's first word on a running exam it took over: the times are
    // still those of the office before it, which the rooms keep; they measure
    // the new office's clock and tell it where the end lies on it.
    bool takeover = false;
    // What the rooms' hall views show beside the time (title, centre, papers,
    // extra time); empty when the office sets none. Details that break their
    // limits (exam_details.h) are dropped and the state is read all the same.
    countdown::ExamDetails details;
    friend bool operator==(const ExamState&, const ExamState&) = default;
};

template <typename T>
struct Decoded {
    std::optional<T> value;
    QString reason;  // set when value is empty
};

QByteArray encodeState(const ExamState& state);
// Checked on the office's own time line only (its end against its sending
// time): a receiver's clock may be off by any amount before it has measured
// the office's.
Decoded<ExamState> decodeState(const QByteArray& bytes);

// What a room tells the office about itself, retained on its status topic.
// The broker publishes the offline one as the room's last will.
struct RoomStatus {
    QString room;
    bool online = false;
    QString shows;             // the clock as drawn and the phase, e.g. "00:29:59 running"
    double offsetMs = 0;       // lead's clock minus the room's
    double roundTripMs = -1;   // of the sample the offset comes from; -1: not measured yet
    QString version;
    qint64 sentAtMs = 0;
    // The office whose clock the room has measured, and where the exam's end
    // lies on that clock as the room counts it (0: not running or not measured).
    qint64 lead = 0;
    qint64 endsAtMs = 0;
    QString screen;  // which of the room's windows: from the topic, never the payload
    friend bool operator==(const RoomStatus&, const RoomStatus&) = default;
};

QByteArray encodeStatus(const RoomStatus& status);
Decoded<RoomStatus> decodeStatus(const QByteArray& bytes);

// The clock-offset exchange: a room sends its request time, the lead answers
// with its receive and reply times.
struct ClockProbe {
    qint64 id = 0;
    qint64 requestMs = 0;  // t1, room's clock
    qint64 receivedMs = 0; // t2, lead's clock (the answer only)
    qint64 repliedMs = 0;  // t3, lead's clock (the answer only)
    qint64 lead = 0;       // the answering office (the answer only)
    friend bool operator==(const ClockProbe&, const ClockProbe&) = default;
};

QByteArray encodeProbe(const ClockProbe& probe, bool answer);
Decoded<ClockProbe> decodeProbe(const QByteArray& bytes, bool answer);

QString phaseName(ExamPhase phase);

}  // namespace exam_link
