#include "transfer/copy_pipeline.h"

#include <utility>

namespace arkistomo {

CopyPipeline::CopyPipeline(FileTransfer& files, const std::atomic<bool>& cancel)
    : files_(files), cancel_(cancel) {}

CopyPipeline::~CopyPipeline() {
    {
        std::lock_guard lock(mutex_);
        withdraw_waiting();
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::uint64_t CopyPipeline::start(CopyJob job) {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    const std::uint64_t ticket = next_ticket_++;
    slots_[ticket].job = std::move(job);
    lock.unlock();
    changed_.notify_all();
    return ticket;
}

bool CopyPipeline::finished(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    return slots_.at(ticket).state == State::done;
}

CopyJobResult CopyPipeline::wait(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_.at(ticket).state == State::done; });
    CopyJobResult result = std::move(slots_.at(ticket).result);
    slots_.erase(ticket);
    return result;
}

void CopyPipeline::stop() {
    std::unique_lock lock(mutex_);
    withdraw_waiting();
    changed_.notify_all();
    changed_.wait(lock, [&] {
        for (const auto& [ticket, slot] : slots_)
            if (slot.state == State::running) return false;
        return true;
    });
}

void CopyPipeline::withdraw_waiting() {
    for (auto& [ticket, slot] : slots_)
        if (slot.state == State::waiting) {
            slot.result.withdrawn = true;
            slot.state = State::done;
        }
}

void CopyPipeline::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        Slot* next = nullptr;
        changed_.wait(lock, [&] {
            for (auto& [ticket, slot] : slots_)
                if (slot.state == State::waiting) {
                    next = &slot;
                    return true;
                }
            return closing_;
        });
        if (!next) return;
        // Seen here, a cancel stops every copy that has not begun, even
        // one whose record the run has not yet come back to.
        if (cancel_.load()) {
            withdraw_waiting();
            changed_.notify_all();
            continue;
        }
        next->state = State::running;
        const CopyJob job = next->job;
        lock.unlock();
        CopyJobResult result;
        try {
            files_.copy_file(job.source, job.target, job.temporary, false);
            result.check = verify_transferred_file(job.source, job.target, job.verify_policy);
        } catch (...) {
            result.copy_error = std::current_exception();
        }
        lock.lock();
        // A running slot stays until it is done and waited for.
        next->result = std::move(result);
        next->state = State::done;
        changed_.notify_all();
    }
}

}  // namespace arkistomo
