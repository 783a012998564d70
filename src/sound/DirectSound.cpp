/*
 * Emulates a sound device and its buffers on top of the mixer of a TSoundSystem. TDirectSound
 * checks at start-up that a player and a valid output format exist, and it keeps lists of the
 * buffers, players and refill entries made on it. Each TDirectSoundBuffer owns one MixerVoice,
 * keeps a copy of its caps and format, and forwards every call to it while recording the result
 * code. A buffer adds itself to its device's list when it is built and removes itself when it is
 * destroyed, unless the device went first and detached it. Serve runs the refill entries of the
 * playing players.
 */
#include "sound/DirectSound.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/ResolvePath.h"
#include "sound/AudioStream.h"
#include "sound/SoundSystem.h"
#include "sound/Wave.h"
#include "sound/WaveFormat.h"

namespace quarn {

// Failure codes are negative as int32_t, so the lookup compares the bit pattern as unsigned
// against each entry in turn; a code with no entry gets the fallback text.
std::string DSoundResultText(int32_t result) {
    struct Entry {
        uint32_t code;
        const char* text;
    };
    static constexpr Entry kTable[] = {
        {0x00000000, "The request completed successfully."},
        {0x80004001, "The function called is not supported at this time."},
        {0x80004002, "The requested COM interface is not available."},
        {0x80004005, "An undetermined error occurred inside the DirectSound subsystem."},
        {0x80040110, "The object does not support aggregation."},
        {0x80070005, "Access is denied."},
        {0x8007000E, "The DirectSound subsystem could not allocate sufficient memory to complete the caller\u00B4s request."},
        {0x80070057, "An invalid parameter was passed to the returning function."},
        {0x8878000A, "The request failed because resources, such as a priority level, were already in use by another caller."},
        {0x8878001E, "The control (volume, pan, and so forth) requested by the caller is not available."},
        {0x88780032, "This function is not valid for the current state of this object."},
        {0x88780046, "The caller does not have the priority level required for the function to succeed."},
        {0x88780064, "The specified wave format is not supported."},
        {0x88780078, "No sound driver is available for use."},
        {0x88780082, "The object is already initialized."},
        {0x88780096, "The buffer memory has been lost and must be restored."},
        {0x887800A0, "Another application has a higher priority level, preventing this call from succeeding."},
        {0x887800AA, "The IDirectSound::Initialize method has not been called or has not been called successfully before other methods were called."},
        {0x887800B4, "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN milliseconds."},
        {0x887800BE, "Attempt to use DirectSound 8 functionality on an older DirectSound object."},
        {0x887800C8, "A circular loop of send effects was detected."},
        {0x887800D2, "The GUID specified in an audiopath file does not match a valid MIXIN buffer."},
        {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)."},
    };
    for (const Entry& e : kTable)
        if (e.code == uint32_t(result)) return e.text;
    return "Unrecognized Error";
}

// ---- TDirectSound

TDirectSound::TDirectSound(TSoundSystem& system, SoundMessages& messages) : system_(system), messages_(messages) {
    // Every failing path of Initialize shown here goes through ReportError, which fills ErrorText,
    // so this fallback text is used only if ErrorText is still empty.
    Initialized = Initialize(2, 44100, 16);
    if (!Initialized && ErrorText.empty()) ErrorText = "[DirectSound] Sound card not installed!";
}

TDirectSound::~TDirectSound() {
    // Players and buffers belong to their makers: they are detached, not freed.
    for (TAudioStream* stream : std::vector<TAudioStream*>(Streams)) stream->DeviceGone();
    // Detach clears the buffer's DSound, so its later destructor leaves the Buffers list alone.
    for (TDirectSoundBuffer* buffer : std::vector<TDirectSoundBuffer*>(Buffers)) buffer->Detach();
    ReleaseInterfaces();
}

bool TDirectSound::Initialize(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    // The mixer pointer is cleared first, so a failed start leaves none, and RequireIDSound then
    // reports.
    IDSound = nullptr;
    // 1. The device: the sound system's player. Without one (no sound card) the device stays off.
    if (!system_.HasPlayer()) {
        // The sound system's own reason goes only to debugger output; the reported message carries
        // the standard no-driver text.
        if (!system_.DeviceError().empty()) DebugOutput("[DirectSound] " + system_.DeviceError());
        SetLastResult(DSERR_NODRIVER);
        ReportError("[DirectSound] DirectSoundCreate: " + DSoundResultText(LastResult));
        return false;
    }
    // Borrowed, not owned: it stays valid only while the sound system lives.
    IDSound = &system_.Mixer();
    // 2. The cooperative level: the sound server shares the card; there is nothing to refuse.
    SetLastResult(DS_OK);
    // 3. The primary buffer is the mixer's output itself.
    SetLastResult(DS_OK);
    // 4. Its format: recorded; the mixer converts every buffer to its fixed output format.
    PrimaryFormat = MakePcmFormat(channels, samplesPerSec, bitsPerSample);
    // The same CheckWaveFormat that CreateVoice applies to voices also checks the requested output
    // format; the mixer itself keeps its own output format.
    SetLastResult(CheckWaveFormat(PrimaryFormat.data(), PrimaryFormat.size()) == FormatCheck::Ok ? DS_OK
                                                                                                : DSERR_BADFORMAT);
    if (LastResult != DS_OK) {
        ReportError("[DirectSound] SetFormat: " + DSoundResultText(LastResult));
        return false;
    }
    return true;
}

void TDirectSound::ReleaseInterfaces() {
    // The format record is cleared only together with a held mixer, so a second call does nothing.
    if (IDSound) {
        PrimaryFormat.clear();
        IDSound = nullptr;
    }
}

void TDirectSound::ReportError(const std::string& text) {
    // The device is switched off before the message is reported.
    ReleaseInterfaces();
    Initialized = false;
    ErrorText = text;
    messages_.Report(text);
}

uint32_t TDirectSound::FocusFlags() const {
    // Sticky focus wins when both flags are set: with StickyFocus and GlobalFocus both true, only
    // DSBCAPS_STICKYFOCUS is returned.
    if (StickyFocus) return DSBCAPS_STICKYFOCUS;
    return GlobalFocus ? DSBCAPS_GLOBALFOCUS : 0;
}

TMixer* TDirectSound::RequireIDSound() {
    if (!IDSound) messages_.Report("[DirectSound] DirectSound not created!");
    return IDSound;
}

std::unique_ptr<TAudioFileStream> TDirectSound::CreateAudioFileStream(const std::string& fileName) {
    // Existence is checked on the resolved path, but the stream is given the name as passed.
    if (!Initialized || !FileExists(ResolvePath(fileName))) return nullptr;
    auto stream = std::make_unique<TAudioFileStream>(*this);
    stream->SetAutoUpdate(true);
    stream->SetBufferLength(2000);
    stream->SetFileName(fileName);
    stream->SetLooped(false);
    return stream;
}

void TDirectSound::ServeStreams(uint32_t nowMs) { Serve(ServeMode::Due, nowMs); }

// There is no new time here, so the time of the last scheduled serve is kept.
void TDirectSound::ServeStreamsNow() { Serve(ServeMode::All, lastServeMs_); }

void TDirectSound::Serve(ServeMode mode, uint32_t nowMs) {
    lastServeMs_ = nowMs;
    // A refill may end entries (its own, through Stop): work on a copy and skip the departed.
    serving_.assign(Notifies.begin(), Notifies.end());
    // An entry that an earlier refill in this pass removed from Notifies is skipped, so it is
    // never executed after it has gone.
    for (TAudioStreamNotify* entry : serving_) {
        if (std::find(Notifies.begin(), Notifies.end(), entry) == Notifies.end()) continue;
        if (mode == ServeMode::Due && !entry->Due(nowMs)) continue;
        // The stream reference is read before Execute, because the entry may have ended by the
        // time it returns.
        TAudioStream& stream = entry->Stream;
        try {
            // Each refill's exception is caught on its own, so one failing player does not keep
            // the others from being served.
            entry->Execute();
        } catch (const std::exception& e) {
            DebugOutput(e.what());
        }
        // Resetting Notify releases the entry, so nothing after this line may use it.
        if (entry->Ended) stream.Notify.reset();  // completes the stop
    }
}

// ---- TDirectSoundBuffer

TDirectSoundBuffer::TDirectSoundBuffer(TDirectSound& owner) : DSound(&owner), messages_(owner.messages_) {
    // Appended in creation order, which is the order GetBuffer indexes.
    owner.Buffers.push_back(this);
}

TDirectSoundBuffer::~TDirectSoundBuffer() {
    // The voice goes first, while the mixer it belongs to is still there; the device list is then
    // cleaned only when a device is still attached.
    SetIBuffer(nullptr);
    if (DSound) {
        auto& list = DSound->Buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TDirectSoundBuffer::Detach() {
    // The voice is released now, while the device's mixer still exists; the buffer stays usable
    // but has no voice.
    SetIBuffer(nullptr);
    DSound = nullptr;
}

void TDirectSoundBuffer::SetIBuffer(std::unique_ptr<MixerVoice> value) {
    // Handing over a non-null voice that is already held changes nothing.
    if (value && value == IBuffer) return;
    IBuffer = std::move(value);
    // Caps, format and the lock count are reset on every change, so a new voice, or none, never
    // inherits a held lock or stale caps.
    Caps = {};
    Format.clear();
    LockCount = 0;
    if (IBuffer) {
        Caps.Flags = IBuffer->Flags();
        Caps.BufferBytes = IBuffer->BufferBytes();
        Format = IBuffer->FormatRecord();
    }
}

MixerVoice* TDirectSoundBuffer::GetIBuffer() {
    // Status is refreshed on every access, so it reflects whether the voice is playing or looping
    // at that moment.
    if (IBuffer) IBuffer->GetStatus(&Status);
    return IBuffer.get();
}

MixerVoice* TDirectSoundBuffer::RequireIBuffer() {
    MixerVoice* voice = GetIBuffer();
    if (!voice) messages_.Report("[DirectSound] DirectSound buffer not created!");
    return voice;
}

bool TDirectSoundBuffer::CreateBuffer(const VoiceDesc& desc) {
    // The old voice is dropped before the attempt, so a failure leaves the buffer with no voice.
    SetIBuffer(nullptr);
    TMixer* mixer = DSound ? DSound->RequireIDSound() : nullptr;
    if (!mixer) {
        // When the device exists, RequireIDSound has already reported, so the message is repeated
        // here only when the device is gone.
        if (!DSound) messages_.Report("[DirectSound] DirectSound not created!");
        SetLastResult(DSERR_INVALIDCALL);
        return false;
    }
    std::unique_ptr<MixerVoice> voice;
    // The result is recorded on the device and copied to the buffer, so both show the outcome.
    DSound->SetLastResult(mixer->CreateVoice(desc, voice));
    LastResult = DSound->LastResult;
    if (LastResult == DS_OK) SetIBuffer(std::move(voice));
    return LastResult == DS_OK;
}

bool TDirectSoundBuffer::CreateFormatBuffer(const uint8_t* format, size_t formatSize, uint32_t size) {
    VoiceDesc desc;
    // Example: with GlobalFocus set, the flags are CTRLFREQUENCY | CTRLPAN | CTRLVOLUME |
    // GLOBALFOCUS.
    desc.Flags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | (DSound ? DSound->FocusFlags() : 0);
    desc.BufferBytes = size;
    desc.Format = format;
    desc.FormatSize = formatSize;
    const bool ok = CreateBuffer(desc);
    if (!ok) messages_.Report("[DirectSound] Createbuffer error!");
    return ok;
}

void TDirectSoundBuffer::LoadFromMemory(const uint8_t* format, size_t formatSize, const void* data, uint32_t size) {
    CreateFormatBuffer(format, formatSize, size);
    if (!data) return;
    uint8_t *p1, *p2;
    uint32_t l1, l2;
    // The whole new buffer is locked from offset 0.
    if (Lock(0, size, p1, l1, p2, l2)) {
        const auto* src = static_cast<const uint8_t*>(data);
        std::memcpy(p1, src, l1);
        if (p2) std::memcpy(p2, src + l1, l2);
        // With no count given, Unlock treats every locked byte as written.
        Unlock();
    } else {
        IBuffer.reset();  // Caps and Format stay, as they were read
        messages_.Report("[DirectSound] DirectSound cannot be locked!");
    }
}

void TDirectSoundBuffer::LoadFromWave(const TWave& wave) {
    // A wave larger than DSBSIZE_MAX becomes DSBSIZE_MAX + 1, which CreateVoice rejects as an
    // invalid parameter, rather than wrapping to a small size when narrowed to 32 bits; a negative
    // size becomes 0.
    LoadFromMemory(wave.Format(), size_t(wave.FormatSize()), wave.Data(),
                   uint32_t(std::clamp<int64_t>(wave.Size(), 0, DSBSIZE_MAX + 1ll)));
}

void TDirectSoundBuffer::Assign(TDirectSoundBuffer& source) {
    if (&source == this) return;
    MixerVoice* voice = source.GetIBuffer();
    if (!voice) {
        // An empty source leaves this buffer empty too.
        SetIBuffer(nullptr);
        return;
    }
    TMixer* mixer = DSound ? DSound->RequireIDSound() : nullptr;
    // Without a mixer the current voice is kept, and RequireIDSound has already reported.
    if (!mixer) return;
    std::unique_ptr<MixerVoice> duplicate;
    DSound->SetLastResult(mixer->DuplicateVoice(*voice, duplicate));
    // The duplicate shares the source's sample memory; the current voice is replaced only on
    // success.
    if (DSound->LastResult == DS_OK) SetIBuffer(std::move(duplicate));
}

bool TDirectSoundBuffer::Lock(uint32_t offset, uint32_t size, uint8_t*& ptr1, uint32_t& len1, uint8_t*& ptr2,
                              uint32_t& len2) {
    MixerVoice* voice = GetIBuffer();
    // LockCount works as a flag: a second Lock before Unlock fails and leaves the out-parameters
    // untouched.
    if (!voice || LockCount > 0) return false;
    SetLastResult(voice->Lock(offset, size, &LockPtr1, &LockLen1, &LockPtr2, &LockLen2));
    if (LastResult != DS_OK) return false;
    // The lock record is copied out only on success, so Unlock can later hand the same pointers
    // back.
    ptr1 = LockPtr1, len1 = LockLen1, ptr2 = LockPtr2, len2 = LockLen2;
    LockCount = 1;
    return true;
}

void TDirectSoundBuffer::Unlock(uint32_t written) {
    MixerVoice* voice = GetIBuffer();
    if (!voice || LockCount == 0) return;
    // The lock is cleared before the voice call, so even a failed unlock frees the buffer for the
    // next Lock.
    LockCount = 0;
    // Example: with LockLen1 2000 and LockLen2 2000, written 3000 gives 2000 + 1000; written 1500
    // gives 1500 + 0, and the second pointer is passed as null.
    const uint32_t len1 = std::min(written, LockLen1);
    const uint32_t len2 = std::min(written - len1, LockLen2);
    SetLastResult(voice->Unlock(LockPtr1, len1, len2 > 0 ? LockPtr2 : nullptr, len2));
}

bool TDirectSoundBuffer::Play(bool loop) {
    MixerVoice* voice = RequireIBuffer();
    if (!voice) return false;
    SetLastResult(voice->Play(loop));
    return LastResult == DS_OK;
}

void TDirectSoundBuffer::Stop() {
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->Stop());
}

uint32_t TDirectSoundBuffer::GetFrequency() {
    uint32_t value = 0;
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->GetFrequency(&value));
    // value starts at 0, so a missing voice also yields 0; otherwise the value is returned only
    // when the last recorded result is DS_OK.
    return LastResult == DS_OK ? value : 0;
}

int32_t TDirectSoundBuffer::GetPan() {
    int32_t value = 0;
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->GetPan(&value));
    return LastResult == DS_OK ? value : 0;
}

int32_t TDirectSoundBuffer::GetVolume() {
    int32_t value = 0;
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->GetVolume(&value));
    return LastResult == DS_OK ? value : 0;
}

void TDirectSoundBuffer::SetFrequency(uint32_t value) {
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->SetFrequency(value));
}

void TDirectSoundBuffer::SetPan(int32_t value) {
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->SetPan(value));
}

void TDirectSoundBuffer::SetVolume(int32_t value) {
    // Clamping first means an out-of-range volume is set to the nearest limit instead of being
    // refused by the voice.
    value = std::clamp(value, DSBVOLUME_MIN, DSBVOLUME_MAX);
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->SetVolume(value));
}

uint32_t TDirectSoundBuffer::GetPlayPosition() {
    uint32_t play = 0;
    // The result is not recorded; without a voice the position is 0.
    if (MixerVoice* voice = RequireIBuffer()) voice->GetCurrentPosition(&play);
    return play;
}

void TDirectSoundBuffer::SetPlayPosition(uint32_t value) {
    if (MixerVoice* voice = RequireIBuffer()) SetLastResult(voice->SetCurrentPosition(value));
}

bool TDirectSoundBuffer::Starved() {
    // Unlike RequireIBuffer, a missing voice is not reported; it just yields false.
    MixerVoice* voice = GetIBuffer();
    return voice && voice->Starved();
}

}  // namespace quarn
