// The search's helper threads: started once, every job run once by each helper, the same
// threads for every job until their number changes, and no job left running after wait.
#include "engine/full/search/helper_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace korvalen::engine::full {
namespace {

TEST(HelperThreads, EachJobRunsOnceOnEveryHelperAndTheThreadsAreKept) {
    HelperThreads helpers;
    for (int count : {3, 3, 7, 1, 0, 2}) {
        helpers.resize(count);
        ASSERT_EQ(helpers.size(), count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        for (int job = 0; job < 50; ++job) {
            std::vector<int> runs(count + 1, 0);
            helpers.start([&](int number) {
                std::lock_guard lock(mutex);
                ++runs[number];
                threads.insert(std::this_thread::get_id());
            });
            helpers.wait();
            // Every helper once, numbered from 1; nothing runs on the caller's thread.
            EXPECT_EQ(runs[0], 0);
            for (int number = 1; number <= count; ++number)
                EXPECT_EQ(runs[number], 1) << count << " helpers, job " << job;
        }
        EXPECT_EQ(threads.size(), static_cast<std::size_t>(count)) << "the same threads";
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(HelperThreads, WaitReturnsOnlyOnceTheSlowestHelperHasFinished) {
    HelperThreads helpers;
    helpers.resize(4);
    std::atomic<int> finished{0};
    helpers.start([&](int number) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * number));
        finished.fetch_add(1);
    });
    helpers.wait();
    EXPECT_EQ(finished.load(), 4);
}

}  // namespace
}  // namespace korvalen::engine::full
