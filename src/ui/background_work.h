#pragma once
// Background threads for the window's long operations.
//
// They are detached: the program never waits for them at exit, so closing
// the window ends the process at once. The count of running ones lets the
// entry point end the process without running static destructors under a
// worker that is still busy, and lets tests wait for a worker to finish.

#include <functional>

namespace arkistomo {

/// Runs the job on a new detached thread. The job must own everything it
/// touches (copies and shared pointers), never the window.
void start_background_work(std::function<void()> job);

/// True while any job started above has not returned.
bool background_work_running();

/// Waits until no job runs or the time is up; true when none runs.
bool wait_for_background_work(int timeout_ms);

}  // namespace arkistomo
