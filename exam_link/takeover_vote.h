#pragma once

// How a new office that found an exam running decides where its end lies on
// its own clock, from what the rooms answer. A room's account is a pupil's
// account, so no account may decide alone: each account has one vote (the
// median of its screens' answers), only accounts that followed the exam
// before the take-over vote, and an end is taken only when enough of them,
// and more than half of those that voted, agree within a second. Otherwise
// the office keeps the end it found, read on its own clock, and says so.
// Pure, so every case is a row of a table test.

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace exam_link {

// Two accounts that agree: one account never decides, and forged answers
// must come from more accounts than the honest rooms that contradict them.
inline constexpr int minAgreeingAccounts = 2;
inline constexpr qint64 agreementMs = 1000;

struct TakeoverVerdict {
    std::optional<qint64> endsAtMs;  // the rooms' end on this office's clock; none: keep the found one
    int voters = 0;                  // accounts that followed before and answered
    int agreeing = 0;                // the largest group of them within agreementMs
    // The voters' median end minus the found one: how far this office's clock
    // is from the previous office's, as the rooms count; none without voters.
    std::optional<qint64> differenceMs;
    friend bool operator==(const TakeoverVerdict&, const TakeoverVerdict&) = default;
};

// `answers`: each account's answers (one per screen status heard), ends in UTC ms
// on this office's clock; `followedBefore`: the accounts heard following the
// found run before the take-over began; `foundEndMs`: the found run's end.
TakeoverVerdict voteOnEnd(const std::map<QString, std::vector<qint64>>& answers,
                          const std::set<QString>& followedBefore, qint64 foundEndMs);

}  // namespace exam_link
