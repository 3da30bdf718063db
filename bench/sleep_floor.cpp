// The least a 10 ms poll of the wall clock can cost: sleep, read the clock,
// nothing else. Runs until it is ended.

#include <chrono>
#include <thread>

volatile long long g_sink;

int main()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_sink = std::chrono::system_clock::now().time_since_epoch().count();
    }
}
