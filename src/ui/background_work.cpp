#include "ui/background_work.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace arkistomo {

namespace {

std::atomic<int>& running_jobs() {
    static std::atomic<int> count{0};
    return count;
}

// Lowers the count however the job ends.
struct JobCounter {
    JobCounter() { ++running_jobs(); }
    ~JobCounter() { --running_jobs(); }
    JobCounter(const JobCounter&) = delete;
    JobCounter& operator=(const JobCounter&) = delete;
};

}  // namespace

void start_background_work(std::function<void()> job) {
    auto counter = std::make_shared<JobCounter>();
    std::thread([job = std::move(job), counter]() mutable {
        try {
            job();
        } catch (...) {
            // Workers report their own failures as events; nothing may
            // escape a detached thread.
        }
        job = nullptr;  // its captures go before the count says "done"
        counter.reset();
    }).detach();
}

bool background_work_running() { return running_jobs().load() > 0; }

bool wait_for_background_work(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (background_work_running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace arkistomo
