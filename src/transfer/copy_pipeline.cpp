#include "transfer/copy_pipeline.h"

#include <system_error>
#include <utility>

#include "vocabulary/policies.h"

namespace arkistomo {

CopyPipeline::CopyPipeline(FileTransfer& files, const std::atomic<bool>& cancel, ThreadStarter start_thread)
    : files_(files), cancel_(cancel), start_thread_(std::move(start_thread)) {}

CopyPipeline::~CopyPipeline() {
    {
        std::lock_guard lock(mutex_);
        withdraw_waiting();
        closing_ = true;
    }
    changed_.notify_all();
    // The copier starts the checker, so the checker is known once the
    // copier has ended; it then checks what the copier handed it and ends.
    if (copier_.joinable()) copier_.join();
    {
        std::lock_guard lock(mutex_);
        copier_ended_ = true;
    }
    changed_.notify_all();
    if (checker_.joinable()) checker_.join();
}

std::thread CopyPipeline::start_thread(std::function<void()> run) const {
    return start_thread_ ? start_thread_(std::move(run)) : std::thread(std::move(run));
}

std::uint64_t CopyPipeline::start(CopyJob job) {
    std::unique_lock lock(mutex_);
    if (!copier_.joinable()) copier_ = start_thread([this] { copy(); });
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
    changed_.wait(lock, [&] { return !any_begun(); });
}

void CopyPipeline::withdraw_waiting() {
    for (auto& [ticket, slot] : slots_)
        if (slot.state == State::waiting) {
            slot.result.withdrawn = true;
            slot.state = State::done;
        }
}

bool CopyPipeline::any_begun() const {
    for (const auto& [ticket, slot] : slots_)
        if (slot.state != State::waiting && slot.state != State::done) return true;
    return false;
}

CopyPipeline::Slot* CopyPipeline::first_in(State state) {
    for (auto& [ticket, slot] : slots_)
        if (slot.state == state) return &slot;
    return nullptr;
}

bool CopyPipeline::checker_takes(const CopyJob& job) {
    // A check of sizes and times is a moment's work: handing it on would
    // cost more than it saves.
    if (job.verify_policy != VERIFY_SHA256 || no_checker_) return false;
    if (checker_.joinable()) return true;
    try {
        checker_ = start_thread([this] { check(); });
        return true;
    } catch (const std::system_error&) {
        no_checker_ = true;
        return false;
    }
}

void CopyPipeline::verify(const CopyJob& job, CopyJobResult& result) {
    // A failed read is a failed check; only a lack of memory throws, and
    // then the record fails as when its copy fails.
    try {
        result.check = verify_transferred_file(job.source, job.target, job.verify_policy);
    } catch (...) {
        result.copy_error = std::current_exception();
    }
}

void CopyPipeline::copy() {
    std::unique_lock lock(mutex_);
    while (true) {
        Slot* next = nullptr;
        changed_.wait(lock, [&] { return (next = first_in(State::waiting)) || closing_; });
        if (!next) return;
        // Seen here, a cancel stops every copy that has not begun, even
        // one whose record the run has not yet come back to.
        if (cancel_.load()) {
            withdraw_waiting();
            changed_.notify_all();
            continue;
        }
        next->state = State::copying;
        const CopyJob job = next->job;
        lock.unlock();
        CopyJobResult result;
        bool made = false;
        try {
            files_.copy_file(job.source, job.target, job.temporary, false);
            made = true;
        } catch (...) {
            result.copy_error = std::current_exception();
        }
        lock.lock();
        const bool handed_on = made && checker_takes(job);
        if (made && !handed_on) {
            lock.unlock();
            verify(job, result);
            lock.lock();
        }
        // A begun slot stays until it is done and waited for.
        next->result = std::move(result);
        next->state = handed_on ? State::copied : State::done;
        changed_.notify_all();
    }
}

void CopyPipeline::check() {
    std::unique_lock lock(mutex_);
    while (true) {
        Slot* next = nullptr;
        changed_.wait(lock, [&] { return (next = first_in(State::copied)) || copier_ended_; });
        if (!next) return;
        next->state = State::checking;
        const CopyJob job = next->job;
        lock.unlock();
        CopyJobResult result;
        verify(job, result);
        lock.lock();
        next->result = std::move(result);
        next->state = State::done;
        changed_.notify_all();
    }
}

}  // namespace arkistomo
