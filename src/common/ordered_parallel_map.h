#pragma once
// Runs a function over the indices 0..count-1 on a few threads and hands
// the results to the caller strictly in index order, with a bounded number
// of results computed ahead. The caller sees exactly what a plain loop
// would give it, only sooner when the function waits on a disk or a child
// process.
//
// An optional cancel flag stops the look-ahead: once it is set, no further
// index is started and next() returns nothing instead of waiting. Calls
// already running are waited for when the map is destroyed, so a function
// that can take long should watch the same flag.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace arkistomo {

template <typename Result>
class OrderedParallelMap {
public:
    using Work = std::function<Result(std::size_t index)>;

    OrderedParallelMap(std::size_t count, Work work, unsigned threads, std::size_t lookahead,
                       const std::atomic<bool>* cancel = nullptr)
        : count_(count),
          work_(std::move(work)),
          lookahead_(lookahead ? lookahead : 1),
          cancel_(cancel),
          slots_(std::max<std::size_t>(1, std::min(count, lookahead_))) {
        for (unsigned i = 0; i < threads && i < count; ++i) workers_.emplace_back([this] { serve(); });
    }

    ~OrderedParallelMap() { stop(); }
    OrderedParallelMap(const OrderedParallelMap&) = delete;
    OrderedParallelMap& operator=(const OrderedParallelMap&) = delete;

    /// The result of the next index, waiting for it if needed; nothing once
    /// the cancel flag is set. A failure of the function is rethrown here, at
    /// its own index.
    std::optional<Result> next() {
        std::unique_lock lock(mutex_);
        // The flag is set from outside without a notification, so the wait
        // looks at it a few times a second.
        std::optional<Slot>& next_slot = slot_of(taken_);
        while (!ready_.wait_for(lock, CANCEL_POLL, [&] { return next_slot.has_value(); }))
            if (cancelled()) return std::nullopt;
        if (cancelled()) return std::nullopt;
        Slot slot = std::move(*next_slot);
        next_slot.reset();
        ++taken_;
        room_.notify_all();
        lock.unlock();
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(slot.value);
    }

    /// Stops handing out work and waits for the calls in progress to end.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (auto& worker : workers_)
            if (worker.joinable()) worker.join();
    }

private:
    struct Slot {
        std::optional<Result> value;
        std::exception_ptr error;
    };

    static constexpr std::chrono::milliseconds CANCEL_POLL{20};

    bool cancelled() const { return cancel_ && cancel_->load(); }

    // No index is started before the one `lookahead_` places back is
    // taken, so a ring of that many slots holds every result waiting: a
    // scan of 100 000 files keeps 512 records aside, not room for all.
    std::optional<Slot>& slot_of(std::size_t index) { return slots_[index % slots_.size()]; }

    void serve() {
        while (true) {
            std::unique_lock lock(mutex_);
            while (!room_.wait_for(lock, CANCEL_POLL, [this] {
                return stopping_ || (handed_ < count_ && handed_ < taken_ + lookahead_);
            }))
                if (cancelled()) return;
            if (stopping_ || handed_ >= count_ || cancelled()) return;
            const std::size_t index = handed_++;
            lock.unlock();
            Slot slot;
            try {
                slot.value.emplace(work_(index));
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            slot_of(index).emplace(std::move(slot));
            ready_.notify_all();
        }
    }

    const std::size_t count_;
    const Work work_;
    const std::size_t lookahead_;
    const std::atomic<bool>* cancel_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::vector<std::optional<Slot>> slots_;  ///< a ring, see slot_of
    std::size_t handed_ = 0;
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace arkistomo
