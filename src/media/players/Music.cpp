/*
 * Opens a music file into a decoded sound on the mixer and turns that sound's end events into
 * notifications that TMusicPlayers routes back to the players. A file that does not exist leaves
 * Sound null, so every later call returns without effect. Stop rewinds through SetPosition, whose
 * seek moves the generation on, so HandleEvent ignores an end raised before it.
 */
#include "media/players/Music.h"

#include <algorithm>

#include "media/players/DecodedSound.h"
#include "platform/Dialogs.h"
#include "platform/MediaDecoder.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

const char* const kRenderFailed = "(DirectShow) Error during GraphBuilder.RenderFile.";
const char* const kInitPlayFailed = "(DirectShow) Error during init the play.";

}  // namespace

TVTMP3::TVTMP3(TMixer& mixer, int32_t index, const std::string& fileName, bool loop, MediaMessages& messages)
    : Index(index),
      EventId(int32_t(uint32_t(kEventIdBase) + uint32_t(index))),
      FileName(fileName),
      Loop(loop),
      messages_(messages) {
    const std::string path = ResolveScriptPath(fileName);
    if (!FileExists(path)) return;  // a silent player
    int code = 0;
    std::unique_ptr<MediaInput> input = MediaInput::Open(path, code);
    // When the input does not open, its code takes the stream's place, so the log line below
    // reports the open's error rather than the decoder's.
    const int stream = input ? input->BestAudioStream() : code;
    std::unique_ptr<AudioDecoder> decoder;
    if (stream >= 0) decoder = AudioDecoder::Open(std::move(input), stream, code);
    if (!decoder) {
        DebugOutput("[TVTMP3] " + Cp1250ToUtf8(fileName) + ": " + MediaErrorText(stream < 0 ? stream : code));
        Fail(kRenderFailed);
    }
    Sound = std::make_unique<TDecodedSound>(mixer, std::move(decoder), loop);
    // Zero first frames means the first fill gave nothing; Sound is reset before Fail throws,
    // detaching it from the mixer and joining its thread.
    if (Sound->FirstFrames() == 0) {
        const int error = Sound->DecoderError();
        if (error) DebugOutput("[TVTMP3] " + Cp1250ToUtf8(fileName) + ": " + MediaErrorText(error));
        Sound.reset();
        Fail(kInitPlayFailed);
    }
    Opened = true;
}

TVTMP3::~TVTMP3() = default;  // the sound leaves the mixer before it goes

void TVTMP3::Fail(const std::string& text) {
    ErrorText = text;
    messages_.Report("VT DShow", "[TVTMP3] ", text, Cp1250ToUtf8(FileName));
    throw MusicError(text);
}

void TVTMP3::Play() {
    if (Playing_ || !Sound) return;
    Sound->Start();
    Playing_ = true;
}

void TVTMP3::Stop() {
    if (Sound) Sound->Pause();
    Playing_ = false;
    // The seek bumps the sound's generation, so a pending end of this run is taken without effect.
    SetPosition(0);
}

int64_t TVTMP3::GetPosition() const { return Sound ? Sound->Position() : 0; }

void TVTMP3::SetPosition(int64_t position) {
    if (!Sound) return;
    const int64_t stop = Sound->StatedDuration();
    // Clamped only when the file states a length; with 30,000,000 stated, 40,000,000 seeks to
    // 30,000,000.
    if (stop >= 0) position = std::min(position, stop);
    Sound->Seek(std::max<int64_t>(0, position));
}

bool TVTMP3::TakeNotification(TMusicNotification& notification) {
    uint32_t generation = 0;
    if (!Sound || !Sound->TakeEnd(generation)) return false;
    notification = TMusicNotification{EventId, generation};
    return true;
}

bool TVTMP3::HandleEvent(const TMusicNotification& notification) {
    if (notification.EventId != EventId) return false;
    // A looping music never ends here (it loops inside its source); one whose data gave nothing on
    // a pass does, and stops like any other.
    if (Sound && notification.Generation == Sound->Generation()) Stop();
    return true;
}

// ---- TMusicPlayers

void TMusicPlayers::Prune() {
    players_.erase(std::remove_if(players_.begin(), players_.end(), [](const Ref<TVTMP3>& p) { return !p; }),
                   players_.end());
}

int32_t TMusicPlayers::NextIndex() {
    Prune();
    // Pruning first drops destroyed players; with Indexes 0 and 1 alive and 2 destroyed, the next
    // is 2.
    return players_.empty() ? 0 : int32_t(uint32_t(players_.back()->Index) + 1);
}

void TMusicPlayers::Add(TVTMP3& player) { players_.emplace_back(&player); }

size_t TMusicPlayers::Count() {
    Prune();
    return players_.size();
}

int TMusicPlayers::Dispatch() {
    Prune();
    int routed = 0;
    for (size_t i = 0; i < players_.size(); ++i) {
        TMusicNotification notification;
        // TakeEnd clears the event as it reads it, so this ends; each notification is counted even
        // when no player takes it.
        while (players_[i] && players_[i]->TakeNotification(notification)) {
            ++routed;
            for (const Ref<TVTMP3>& player : players_)
                if (player && player->HandleEvent(notification)) break;
        }
    }
    return routed;
}

}  // namespace quarn
