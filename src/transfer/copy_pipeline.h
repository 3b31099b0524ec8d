#pragma once
// Copies made on a background thread while the run decides the next
// records: with small files the run's own bookkeeping (names, journal,
// report rows) takes about as long as the copy, and the two overlap.
//
// A copy goes through its temporary name into its target and is verified
// there, exactly as the run would do it itself; the caller has written the
// temporary down in the journal before it starts the copy. Copies run one
// at a time, in the order they were started. A check that reads both files
// whole (SHA-256) runs on a thread of its own, also in that order, while
// the next copy is made: the check takes as long as the copy or longer,
// and the two then overlap. A copy counts as ended once it is checked.
// Once cancel is asked for, no copy begins: those not begun are withdrawn
// and never touch the disk; one made is still checked.

#include "transfer/file_transfer.h"
#include "transfer/verification.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace arkistomo {

struct CopyJob {
    QString source;
    QString target;
    QString temporary;
    QString verify_policy;
};

struct CopyJobResult {
    bool withdrawn = false;         ///< never begun: nothing was written
    std::exception_ptr copy_error;  ///< the copy failed (nothing is at the target), or its check ran out of memory
    VerificationResult check;       ///< set when the copy was made
};

/// Starts a thread to run the function; throws std::system_error when no
/// thread can be had. A seam so tests can refuse threads.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

class CopyPipeline {
public:
    /// `start_thread` empty: std::thread.
    CopyPipeline(FileTransfer& files, const std::atomic<bool>& cancel, ThreadStarter start_thread = {});
    /// Withdraws the copies not yet begun and waits for those begun.
    ~CopyPipeline();
    CopyPipeline(const CopyPipeline&) = delete;
    CopyPipeline& operator=(const CopyPipeline&) = delete;

    /// Starts a copy after those started before; its ticket. Throws
    /// std::system_error, with nothing started, when no thread can be had.
    std::uint64_t start(CopyJob job);
    /// Whether the copy has ended (or was withdrawn); never waits.
    bool finished(std::uint64_t ticket);
    /// Waits for the copy to end, or to be withdrawn.
    CopyJobResult wait(std::uint64_t ticket);
    /// Withdraws every copy not yet begun and waits for those begun.
    void stop();

private:
    /// A slot goes from waiting to copying, then to done, or through
    /// copied (made, its check not begun) and checking when the checker
    /// reads it.
    enum class State { waiting, copying, copied, checking, done };
    struct Slot {
        CopyJob job;
        State state = State::waiting;
        CopyJobResult result;
    };

    void withdraw_waiting();
    bool any_begun() const;
    Slot* first_in(State state);
    /// Whether the checker takes the copy's check; starts it when first
    /// needed. Called with the lock held.
    bool checker_takes(const CopyJob& job);
    static void verify(const CopyJob& job, CopyJobResult& result);
    void copy();
    void check();

    std::thread start_thread(std::function<void()> run) const;

    FileTransfer& files_;
    const std::atomic<bool>& cancel_;
    const ThreadStarter start_thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Slot> slots_;  ///< by ticket; a slot leaves when it is waited for
    std::uint64_t next_ticket_ = 0;
    bool closing_ = false;
    bool copier_ended_ = false;    ///< no copy is handed to the checker any more
    bool no_checker_ = false;      ///< no thread could be had: the copier checks itself
    std::thread copier_;           ///< started with the first copy
    std::thread checker_;          ///< started by the copier with the first check it hands on
};

}  // namespace arkistomo
