#include "takeover_vote.h"

#include <algorithm>

namespace exam_link {

namespace {

// The lower median: one of the values themselves, never a mean of two.
qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

TakeoverVerdict voteOnEnd(const std::map<QString, std::vector<qint64>>& answers,
                          const std::set<QString>& followedBefore, qint64 foundEndMs)
{
    std::vector<qint64> votes;
    for (const auto& [account, ends] : answers)
        if (!ends.empty() && followedBefore.contains(account))
            votes.push_back(median(ends));
    TakeoverVerdict verdict;
    verdict.voters = static_cast<int>(votes.size());
    if (votes.empty())
        return verdict;
    std::sort(votes.begin(), votes.end());
    verdict.differenceMs = median(votes) - foundEndMs;
    // The largest run of sorted votes that spans at most agreementMs; the
    // others are outliers, ignored.
    std::size_t bestFirst = 0;
    std::size_t bestCount = 0;
    for (std::size_t first = 0, last = 0; first < votes.size(); ++first) {
        last = std::max(last, first);
        while (last + 1 < votes.size() && votes[last + 1] - votes[first] <= agreementMs)
            ++last;
        if (last - first + 1 > bestCount) {
            bestCount = last - first + 1;
            bestFirst = first;
        }
    }
    verdict.agreeing = static_cast<int>(bestCount);
    if (verdict.agreeing >= minAgreeingAccounts && 2 * verdict.agreeing > verdict.voters)
        verdict.endsAtMs = votes[bestFirst + (bestCount - 1) / 2];
    return verdict;
}

}  // namespace exam_link
