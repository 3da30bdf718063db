#pragma once

// Which of its account's windows this one is, as one topic level and the
// last part of its client id on the broker: a hall with two projectors runs
// two windows on one room account, on one computer or two.
//
// The key is the computer's host name (its first label), a mark of four hex
// digits from the computer's unique id (two computers cloned from one image
// may share a host name), and the --screen the window was asked for, as
// typed: "hall-pc1.3fa9" or "hall-pc1.3fa9.HDMI-2". The same window started
// again on the same computer gets the same key, so it takes its own broker
// session and its own retained status over instead of leaving a stale one;
// two windows differ as long as they run on different computers or on
// different --screen. Only [A-Za-z0-9._-] are kept, others become '_'.

#include <QByteArray>
#include <QString>

namespace exam_link {

inline constexpr int maxHostPartLength = 24;
inline constexpr int maxScreenPartLength = 16;

QString screenKey(const QString& hostName, const QByteArray& machineId, const QString& screenChoice);

}  // namespace exam_link
