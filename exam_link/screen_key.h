#pragma once

// Which of its account's windows this one is, as one topic level (its
// status topic): a hall with two projectors runs two windows on one room
// account, on one computer or two.
//
// The key is the computer's host name (its first label), a mark of four hex
// digits from the computer's unique id (two computers cloned from one image
// may share a host name), and the --screen the window was asked for, as
// typed: "hall-pc1.3fa9" or "hall-pc1.3fa9.HDMI-2". The same window started
// again on the same computer gets the same key, so it takes its own retained
// status over instead of leaving a stale one;
// two windows differ as long as they run on different computers or on
// different --screen. Only [A-Za-z0-9._-] are kept, others become '_'.

#include <QByteArray>
#include <QString>

namespace exam_link {

inline constexpr int maxHostPartLength = 24;
inline constexpr int maxScreenPartLength = 16;

QString screenKey(const QString& hostName, const QByteArray& machineId, const QString& screenChoice);

// The window's client id on the broker, new at every start: the exam and the
// account, for the broker's log, and 128 bits from the system's random
// generator. The broker closes the older of two connections with one id and
// does not tie ids to accounts, so an id that anyone knowing the account and
// the PC could compute would let a pupil knock any window off; this one is
// known only to the broker and the window. The price: a window started again
// while its old connection is still open on the broker (the PC cut off, not
// closed) does not take it over; that connection ends with the broker's
// keep-alive, and its last will shows the screen offline until the new
// window's next status, at most 20 s later.
QByteArray newClientId(const QString& exam, const QString& account);

}  // namespace exam_link
