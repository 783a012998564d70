#pragma once
// What the script engine asks of the display engine in use. The 2D engine, the accelerated
// engine, the loader-only engine of --check and the tests' hand-driven engine stand behind it.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

struct TZQSection;
class TVTEngine;
class TVTMP3;
class TZRengine;

struct EngineSettings {
    bool UseDirect3D = false;
    int32_t Width = 640;
    int32_t Height = 480;
    std::string Caption = "Quarn";  // Windows-1250, without the quotes the script may write around it
    std::string FontPackage;        // empty: the default font package
    bool PageFlip = false;
    bool Capture = false;
    bool operator==(const EngineSettings&) const = default;
};

// The per-frame calls that the engine's loop makes: the 2D engine calls FrameHook once per frame;
// the accelerated engine calls LogicHook before its scene and RenderHook inside it.
class FrameClient {
public:
    virtual ~FrameClient() = default;
    virtual void FrameHook() = 0;
    virtual void LogicHook() = 0;
    virtual void RenderHook() = 0;
};

class EngineLink {
public:
    virtual ~EngineLink() = default;

    virtual bool Is2D() const = 0;
    // The 2D engine that the controls draw with; null for an engine without one.
    virtual TVTEngine* As2D() const { return nullptr; }
    // The accelerated engine that the images draw with; null for an engine without one.
    virtual TZRengine* AsAccelerated() const { return nullptr; }
    // The engine clock in milliseconds; every wait and effect measures time with it.
    virtual uint32_t Time() const = 0;

    // Runs frames, calling the client once per frame, until a quit or a stop request.
    virtual void RunFrameLoop() = 0;
    virtual bool StopRequested() const = 0;
    virtual void SetStopRequested(bool value) = 0;
    // Ends the loop after this frame; no further part is played.
    virtual void PostQuit() = 0;

    virtual void SetCursorVisible(bool visible) = 0;
    // The frame-rate line and the retrace switch exist under the 2D engine only.
    virtual void SetShowFps(bool show) = 0;
    virtual void SetWaitRetrace(bool on) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Under the 2D engine, while the frame-rate line is shown: restores the background under it.
    virtual void ClearFpsArea() = 0;
    // Under the 2D engine: copies a rectangle of the background into the frame being built. The
    // accelerated engine redraws every frame whole and needs nothing here.
    virtual void RestoreBackground(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    // "Loading..." after an engine line of the script.
    virtual void ShowStartupText() = 0;
    // Gives a section what the engine's buttons need (the button list under the 2D engine).
    virtual void PrepareSection(TZQSection& section) = 0;
    // A music player for a file (script text), in the engine's music list; null when the engine
    // has no sound output. A file that cannot be played raises MusicError after its message.
    virtual std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop) = 0;

    // The messages still waiting for the player's window (the system's box could not show them),
    // shown in the engine's window over its last picture until each is dismissed, before the window
    // closes. Nothing for an engine without a window.
    virtual void ShowWaitingMessages() {}

    // The failure report after an exception escaped the frame loop: caption (UTF-8) and text.
    virtual std::string ReportCaption() const = 0;
    virtual std::string FailureText() = 0;
};

class EngineFactory {
public:
    virtual ~EngineFactory() = default;
    // Null with error set when the engine could not start.
    virtual std::unique_ptr<EngineLink> Create(const EngineSettings& settings, FrameClient& client,
                                               std::string& error) = 0;
};

inline constexpr const char* kUnknownFailure = "Ismeretlen hiba miatt a program futása megszakadt!";

}  // namespace quarn
