#pragma once

// The messages an exam's timers exchange through the broker, as pure
// functions: no I/O, no clock of their own (the caller passes "now"). Every
// rejection carries a reason short enough for one log line, so a bad message
// is ignored visibly and never reaches the display.

#include <QByteArray>
#include <QString>
#include <optional>

namespace exam_link {

inline constexpr int formatVersion = 1;
inline constexpr qsizetype maxMessageBytes = 4096;
inline constexpr int minMinutes = 1;
inline constexpr int maxMinutes = 180;
// How far from the receiver's clock an end time may lie: the longest exam,
// plus a minute for clocks that are off.
inline constexpr qint64 maxEndDistanceMs = (maxMinutes + 1) * 60 * 1000LL;

enum class ExamPhase { Set, Running, Paused, Ended };

// What the lead's timer shows, enough for a room to show the same second
// without the lead: a run by the UTC time it ends, a pause by the time left.
struct ExamState {
    ExamPhase phase = ExamPhase::Set;
    int minutes = 30;      // the setting
    qint64 endsAtMs = 0;   // Running: UTC ms on the lead's clock when the run reaches zero
    qint64 msLeft = 0;     // Paused: the time left
    qint64 sequence = 0;   // grows with every message of the lead, across restarts
    qint64 sentAtMs = 0;   // UTC ms on the lead's clock
    friend bool operator==(const ExamState&, const ExamState&) = default;
};

template <typename T>
struct Decoded {
    std::optional<T> value;
    QString reason;  // set when value is empty
};

QByteArray encodeState(const ExamState& state);
// `nowMs`: the receiver's UTC clock, corrected by its offset to the lead when known.
Decoded<ExamState> decodeState(const QByteArray& bytes, qint64 nowMs);

// What a room tells the office about itself, retained on its status topic.
// The broker publishes the offline one as the room's last will.
struct RoomStatus {
    QString room;
    QString screen;            // which of the room's windows: from the topic, never the payload
    bool online = false;
    QString shows;             // the clock as drawn and the phase, e.g. "00:29:59 running"
    double offsetMs = 0;       // lead's clock minus the room's
    double roundTripMs = -1;   // of the sample the offset comes from; -1: not measured yet
    QString version;
    qint64 sentAtMs = 0;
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
    friend bool operator==(const ClockProbe&, const ClockProbe&) = default;
};

QByteArray encodeProbe(const ClockProbe& probe, bool answer);
Decoded<ClockProbe> decodeProbe(const QByteArray& bytes, bool answer);

QString phaseName(ExamPhase phase);

}  // namespace exam_link
