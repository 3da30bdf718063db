/*
 * Estimates the difference between two clocks from four timestamps per exchange, keeping a short
 * run of samples and offering the one with the shortest round trip. addSample drops impossible
 * samples, then takes the new one, holds it back, or starts the run afresh once a second sample
 * confirms the one held.
 */
#include "clock_offset.h"

#include <algorithm>
#include <cmath>

namespace exam_link {

namespace {

bool agree(const OffsetEstimate& a, const OffsetEstimate& b)
{
    return std::fabs(a.offsetMs - b.offsetMs) <=
           (a.roundTripMs + b.roundTripMs) / 2 + ClockOffsetEstimator::agreementMarginMs;
}

}  // namespace

bool ClockOffsetEstimator::addSample(std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                     std::int64_t t4)
{
    // For 1000, 6010, 6020 and 1050 the trip is 50 - 10 = 40 ms and the offset (5010 + 4970) / 2 =
    // 4990 ms.
    const double roundTrip = static_cast<double>(t4 - t1) - static_cast<double>(t3 - t2);
    if (t4 < t1 || t3 < t2 || roundTrip < 0 || roundTrip > maxRoundTripMs)
        return false;
    const double offset = (static_cast<double>(t2 - t1) + static_cast<double>(t3 - t4)) / 2.0;
    if (std::fabs(offset) > maxOffsetMs)
        return false;
    const OffsetEstimate sample{offset, roundTrip};
    if (!m_best || agree(sample, *m_best)) {
        m_unconfirmed.reset();
        take(sample);
    } else if (m_unconfirmed && agree(sample, *m_unconfirmed)) {
        // Confirmed: the samples of the clock as it was say nothing now.
        m_samples.clear();
        take(*m_unconfirmed);
        take(sample);
        m_unconfirmed.reset();
    } else {
        // Replaces one held before, so only two successive samples that agree with each other can
        // overturn the estimate.
        m_unconfirmed = sample;
    }
    return true;
}

void ClockOffsetEstimator::reset()
{
    m_samples.clear();
    m_best.reset();
    m_unconfirmed.reset();
}

void ClockOffsetEstimator::take(const OffsetEstimate& sample)
{
    m_samples.push_back(sample);
    if (m_samples.size() > keptSamples)
        m_samples.pop_front();
    m_best = *std::min_element(m_samples.begin(), m_samples.end(),
                               [](const OffsetEstimate& a, const OffsetEstimate& b) {
                                   return a.roundTripMs < b.roundTripMs;
                               });
}

}  // namespace exam_link
