#pragma once
// The demo's sounds, synthesised: a soft looping pad under the menu, a music-box melody that loops
// without a seam, and three short waves. Written as 16-bit stereo 44.1 kHz WAV files.
#include <filesystem>

namespace quarn::demoart {

// Writes ambient.wav, melody.wav, chime.wav, bell.wav and drum.wav into folder; the number of files
// that could not be written.
int WriteSounds(const std::filesystem::path& folder);

}  // namespace quarn::demoart
