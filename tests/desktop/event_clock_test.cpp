// The desktop's mapping of the display server's event stamps onto the engine clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/backends/desktop/EventClock.h"

using engine::desktop::EventClock;

namespace {

// Events in the order they arrive: the device's stamp, the engine clock at arrival, and the
// instant the event is taken to have happened at.
struct Arrival {
    uint32_t stampMs;
    double arrival;
    double expected;
};

TEST(EventClock, StampsMapOntoTheEngineClockByTheLeastLateEvent) {
    const struct {
        const char* name;
        std::vector<Arrival> events;
    } cases[] = {
        {"the first event is taken as at its arrival, the next by their stamps",
         {{1000, 50.000, 50.000}, {1016, 50.030, 50.016}, {1040, 50.041, 50.040}}},
        {"a less late event moves every later one back",
         {{1000, 50.010, 50.010}, {1020, 50.025, 50.025}, {1040, 50.050, 50.045}}},
        {"a long-delayed event keeps its own instant",
         {{1000, 50.000, 50.000}, {1100, 50.900, 50.100}}},
        {"the 32-bit stamps wrap",
         {{0xFFFFFFF0u, 7.000, 7.000}, {0x00000010u, 7.040, 7.032}}},
        {"a stamp far behind starts the estimate afresh",
         {{500000, 9.000, 9.000}, {100, 9.020, 9.020}, {116, 9.040, 9.036}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventClock clock;
        for (const Arrival& a : c.events) {
            const double at = clock.toEngine(a.stampMs, a.arrival);
            EXPECT_NEAR(at, a.expected, 1e-6) << "stamp " << a.stampMs;
            EXPECT_LE(at, a.arrival + 1e-9);
        }
    }
}

}  // namespace
