#pragma once

// What a window shows of its exam link on its own screen: one short line in
// words, calm for the candidates, telling the invigilator what is the matter
// and what to do. Pure functions of what the window knows of the link; the
// widget that draws the line is link_notice_widget.h.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

#include "link_options.h"
#include "state_message.h"
#include "takeover_vote.h"

namespace link_notice {

// What the window knows of its link at one moment.
struct Link {
    exam_link::Role role = exam_link::Role::Follow;
    QString exam;
    QString account;  // the room's name, or the office's account
    bool up = false;
    QString detail;  // the link's last word on why it is down
    bool refused = false;  // down because the set-up turns it away: `detail` says why
    // The office's last state as this room heard it; none before the first,
    // and always none for the office itself.
    std::optional<exam_link::ExamPhase> office;
    // The office only: a running exam taken over whose end the rooms did not confirm.
    std::optional<exam_link::TakeoverVerdict> unconfirmed;
};

// What the window remembers of the link across its ups and downs.
struct History {
    bool everUp = false;
    std::optional<QDateTime> lostAt;  // the first down after an up, until the next up
};

// The history after the link was seen `up` or down at `now`. A link that
// stays down is retried again and again, and each failed try reports it down
// anew: the time it was lost is the first of them.
History seen(History before, bool up, const QDateTime& now);

enum class Kind {
    Connecting,   // not up yet, no word why
    CannotReach,  // not up yet, and the tries fail
    Waiting,      // a room up, with no word from the office yet
    Following,    // a room up, following the office
    Leading,      // the office up
    Lost,         // was up, is down
    Refused,      // the broker or this computer's set-up turns the link away
    Unconfirmed,  // the office up, counting to an end found but not confirmed by the rooms
};

// Quiet: a muted grey. Attention: a muted amber, never the clock's red or
// blue, so that nobody reads it as the time running out.
enum class Tone { Quiet, Attention };

struct Notice {
    Kind kind = Kind::Connecting;
    Tone tone = Tone::Quiet;
    QString text;
    bool operator==(const Notice&) const = default;
};

// The line for the link as it is now; times of day in `locale`'s short format.
Notice noticeFor(const Link& link, const History& history, const QLocale& locale);

// What a screen reader says when the line changes from `before` to `after`:
// once when the link is lost or refused, once when it is back; nothing for
// a retry that changes nothing, nor for the ordinary steps of a start.
std::optional<QString> announcementFor(const Notice& before, const Notice& after);


}  // namespace link_notice
