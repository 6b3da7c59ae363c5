// Loops shared out: every item exactly once, each state ended once after its thread's last item; a loop the
// calling thread finishes within its start runs on it alone (shown with one item, as any other depends on
// the clock), a longer one goes on on a team.

#include "support/parallel_settings.h"

#include "platform/share_out.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct SharedLoop {
    std::vector<std::atomic<int>> done;
    std::atomic<int> states{0};
    std::atomic<int> ended{0};
    std::atomic<bool> teamRan{false};

    explicit SharedLoop(std::size_t items) : done(items) {}
};

struct State {
    int items = 0;
};

void shareOutLoop(SharedLoop &run, std::chrono::microseconds perItem) {
    shareOut(
        static_cast<std::int64_t>(run.done.size()),
        [&run] {
            ++run.states;
            return State();
        },
        [&run, perItem](State &state, std::int64_t i) {
            ++run.done[static_cast<std::size_t>(i)];
            ++state.items;
            if (omp_in_parallel())
                run.teamRan = true;
            std::this_thread::sleep_for(perItem);
        },
        [&run](State &) { ++run.ended; });
}

TEST(ShareOut, EveryItemOnceAndEveryStateEndedOnce) {
    struct Case {
        char const *what;
        std::uint64_t scale;
        std::size_t items;
        std::chrono::microseconds perItem;
        bool team;
    };
    using std::chrono::microseconds;
    Case const cases[] = {
        {"no item", 1, 0, microseconds(0), false},
        {"one item: the calling thread's alone", 1, 1, microseconds(0), false},
        {"a loop longer than the start", 1, 200, microseconds(100), true},
        {"shares scaled to zero: all on the team", 0, 50, microseconds(0), true},
    };
    support::Threads const threads(4);
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        support::ShareScale const scale(c.scale);
        SharedLoop run(c.items);
        shareOutLoop(run, c.perItem);
        for (std::size_t i = 0; i < c.items; ++i)
            ASSERT_EQ(1, run.done[i].load()) << "item " << i;
        EXPECT_EQ(run.states.load(), run.ended.load());
        EXPECT_EQ(c.team, run.teamRan.load());
    }
}

} // namespace
