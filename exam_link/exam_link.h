#pragma once

// What the window sees of the exam's link: the states the lead publishes,
// the rooms' statuses, whether the broker is reachable and the clock offset
// to the lead. The window talks to it as it talks to the engine, through this
// small interface, so window tests put a fake in its place.

#include <QObject>

#include "link_options.h"
#include "state_message.h"
#include "takeover_vote.h"

namespace exam_link {

class ExamLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Role role() const = 0;
    virtual QString exam() const = 0;
    virtual QString room() const = 0;  // this window's account; a room's name

    // The lead's new state; the link numbers and stamps it and publishes it
    // now, or as soon as the broker is back.
    virtual void publishState(ExamState state) = 0;
    // What this window shows now, for its room status ("00:29:59 running").
    virtual void reportShown(const QString& shows) = 0;
    // The lead's clock minus this window's, in ms; 0 until measured, and for the lead.
    virtual double offsetMs() const = 0;
    virtual bool isUp() const = 0;

signals:
    // `needsIt` as the transport's: someone must mend the set-up.
    void linkChanged(bool up, const QString& detail, bool needsIt = false);
    // A valid state from the lead, newer than any before.
    void stateArrived(const exam_link::ExamState& state);
    void offsetChanged(double offsetMs);
    // The lead hears the rooms; `heardAtMs` is the lead's clock when it arrived.
    void roomStatusArrived(const exam_link::RoomStatus& status, qint64 heardAtMs);
    // The office took a running exam over without the rooms' agreement on
    // its end: it counts to the end it found, on its own clock, for the
    // invigilator to check.
    void takeoverUnconfirmed(const exam_link::TakeoverVerdict& verdict);
};

}  // namespace exam_link
