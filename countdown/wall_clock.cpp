/*
 * Gives the system clock's time since its epoch as seconds, with microseconds in the fraction.
 */
#include "host.h"

#include <chrono>

namespace countdown {

double systemWallClockSeconds()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return static_cast<double>(us.count()) / 1e6;
}

}  // namespace countdown
