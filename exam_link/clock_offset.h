#pragma once

// How far the lead's clock is from this room's, measured NTP-style through
// the broker: the room's request time t1, the lead's receive time t2 and
// reply time t3, the room's receive time t4. A sample's error is at most half
// its round trip, and the broker's queues only ever lengthen the trip, so of
// the recent samples the one with the shortest round trip is kept. With no
// new sample (lead offline) the last estimate stands.
//
// A sample that disagrees with the estimate by more than both their errors
// (the office's clock was set, or the office changed PC) is held back until
// a second sample agrees with it: one odd answer never moves a room's time.
// The bounds below are the link's rules, which the room page shares.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "link_rules.h"

namespace exam_link {

struct OffsetEstimate {
    double offsetMs = 0;     // lead's clock minus this room's
    double roundTripMs = 0;  // of the sample it comes from
};

class ClockOffsetEstimator {
public:
    // Samples kept: a round of probes, so the best of the latest round
    // decides. Older ones would hold a measurement while the two clocks
    // drift apart (a PC's clock may run 100 ppm off: 6 ms a minute).
    static constexpr std::size_t keptSamples = link_rules::clockOffset::keptSamples;
    // A room's clock may be wrong by days (a PC that lost its date); beyond
    // a year it is no clock, and TLS would refuse the broker's certificate.
    static constexpr double maxOffsetMs = link_rules::clockOffset::maxOffsetMs;
    // A longer trip says nothing useful about the clock.
    static constexpr double maxRoundTripMs = link_rules::clockOffset::maxRoundTripMs;
    // Two samples agree when they differ by no more than half of each
    // round trip, and this much for the office's time to answer.
    static constexpr double agreementMarginMs = link_rules::clockOffset::agreementMarginMs;

    // Returns false for a sample that cannot be real (an answer before its
    // request, a lead that took longer than the whole trip, an offset or a
    // trip beyond the bounds); it is dropped.
    bool addSample(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4);
    // Forgets every sample: the room measures another office's clock.
    void reset();

    std::optional<OffsetEstimate> estimate() const { return m_best; }

private:
    void take(const OffsetEstimate& sample);

    std::deque<OffsetEstimate> m_samples;
    std::optional<OffsetEstimate> m_best;
    std::optional<OffsetEstimate> m_unconfirmed;
};

}  // namespace exam_link
