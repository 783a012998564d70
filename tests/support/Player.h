#pragma once
// The player built with the tests, run as a process on fixture presentations.
#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"

namespace quarn::test {

std::filesystem::path PlayerPath();

// Links everything the demo the build made plays from (its script, package, texts, sounds, video)
// into the current folder.
void LinkBuiltDemo();

struct PlayerResult : RunResult {
    // The frames recorded in the working folder (CAPTION + six digits + ".bmp"), sorted by name.
    std::vector<std::string> Frames;
};

// Runs the player (or program, a link to it) with args. Frames that earlier runs left in the
// working folder are removed first, so that a run that records nothing cannot pass on them.
PlayerResult RunPlayer(const std::vector<std::string>& args, const RunOptions& options = {},
                       const std::filesystem::path& program = PlayerPath());

// Standard error without the place lines under the messages ("  at show.qrn:9 in [BOUNCE]"), for
// tests about what the messages say rather than where they came from.
std::string WithoutPlaces(const std::string& err);

}  // namespace quarn::test
