#pragma once
// Ctrl-C (SIGINT) and SIGTERM as a request to end play cleanly: the engine loop ends as if the
// window had been closed, so whatever is being written (a video export) is finished and playable.
// A second signal of the same kind ends the process at once, as it would without this.
namespace quarn {

// Installs the handlers (once per process; later calls do nothing).
void CatchStopSignals();
// A stop signal has come since CatchStopSignals. Safe to call from any thread.
bool StopSignalled();

}  // namespace quarn
