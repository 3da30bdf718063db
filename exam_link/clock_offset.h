#pragma once

// How far the lead's clock is from this room's, measured NTP-style through
// the broker: the room's request time t1, the lead's receive time t2 and
// reply time t3, the room's receive time t4. A sample's error is at most half
// its round trip, and the broker's queues only ever lengthen the trip, so of
// the recent samples the one with the shortest round trip is kept. With no
// new sample (lead offline) the last estimate stands.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace exam_link {

struct OffsetEstimate {
    double offsetMs = 0;     // lead's clock minus this room's
    double roundTripMs = 0;  // of the sample it comes from
};

class ClockOffsetEstimator {
public:
    // Samples kept: a round of probes every minute is a handful, so the
    // best of the last two rounds decides.
    static constexpr std::size_t keptSamples = 10;

    // Returns false for a sample that cannot be real (an answer before its
    // request, a lead that took longer than the whole trip); it is dropped.
    bool addSample(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4);

    std::optional<OffsetEstimate> estimate() const { return m_best; }

private:
    std::deque<OffsetEstimate> m_samples;
    std::optional<OffsetEstimate> m_best;
};

}  // namespace exam_link
