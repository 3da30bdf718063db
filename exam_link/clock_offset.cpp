#include "clock_offset.h"

#include <algorithm>

namespace exam_link {

bool ClockOffsetEstimator::addSample(std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                     std::int64_t t4)
{
    const double roundTrip = static_cast<double>((t4 - t1) - (t3 - t2));
    if (t4 < t1 || t3 < t2 || roundTrip < 0)
        return false;
    const double offset = (static_cast<double>(t2 - t1) + static_cast<double>(t3 - t4)) / 2.0;
    m_samples.push_back({offset, roundTrip});
    if (m_samples.size() > keptSamples)
        m_samples.pop_front();
    m_best = *std::min_element(m_samples.begin(), m_samples.end(),
                               [](const OffsetEstimate& a, const OffsetEstimate& b) {
                                   return a.roundTripMs < b.roundTripMs;
                               });
    return true;
}

}  // namespace exam_link
