#pragma once
// The helper threads of the full search, started once and kept from one search to the next:
// each waits for a job, runs its share of it, and waits again. Starting threads anew for every
// search would cost each move the start of every helper, and a short search more than it gains.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvalen::engine::full {

class HelperThreads {
public:
    HelperThreads() = default;
    // Ends and joins every helper.
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // This many helpers, numbered from 1; never while a job runs.
    void resize(int count);
    int size() const { return static_cast<int>(threads_.size()); }
    // Every helper runs `job` with its number; returns at once.
    void start(std::function<void(int)> job);
    // Until every helper has finished the job that was started last.
    void wait();

private:
    void serve(int number, std::uint64_t seenJobs);
    void stopAll();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void(int)> job_;
    std::uint64_t jobsStarted_ = 0;
    int running_ = 0;
    bool quitting_ = false;
};

}  // namespace korvalen::engine::full
