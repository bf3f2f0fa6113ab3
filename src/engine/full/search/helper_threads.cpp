/*
 * Helpers sleep on wake_ until jobsStarted_ moves past the count each has seen, run their share
 * with the mutex released, and the last one done wakes wait(). The mutex guards the job, the
 * counters and the quit flag, while threads_ is touched only by the owner's calls.
 */
#include "engine/full/search/helper_threads.h"

namespace korvalen::engine::full {

HelperThreads::~HelperThreads() {
    stopAll();
}

void HelperThreads::resize(int count) {
    if (count == size()) return;
    stopAll();
    std::uint64_t jobs = 0;
    {
        std::lock_guard lock(mutex_);
        quitting_ = false;
        // New helpers count earlier jobs as seen. Starting from 0 after three jobs, they would run
        // the last one again and take running_ below zero.
        jobs = jobsStarted_;
    }
    for (int number = 1; number <= count; ++number)
        threads_.emplace_back([this, number, jobs] { serve(number, jobs); });
}

void HelperThreads::start(std::function<void(int)> job) {
    if (threads_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        running_ = size();
        ++jobsStarted_;
    }
    wake_.notify_all();
}

void HelperThreads::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
}

// A helper's life: each job once, in the order they were started.
void HelperThreads::serve(int number, std::uint64_t seenJobs) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quitting_ || jobsStarted_ != seenJobs; });
        if (quitting_) return;
        seenJobs = jobsStarted_;
        const std::function<void(int)> job = job_;
        lock.unlock();
        job(number);
        lock.lock();
        if (--running_ == 0) finished_.notify_all();
    }
}

void HelperThreads::stopAll() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a helper between testing its condition and falling asleep can't
        // miss the wake-up.
        quitting_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

}  // namespace korvalen::engine::full
