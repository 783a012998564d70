// One whole frame of the bundled demo on the headless 2D engine: the script engine's frame hook
// (effects, commands, buttons, erase pass, draw pass) and the present, in frames per second and
// time per frame, for the demo's heavier sections; beside it the memory-bandwidth floor, a memcpy
// of the bytes such a frame moves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddraw/Button.h"
#include "ddraw/Engine.h"
#include "platform/Window.h"
#include "script/Button.h"
#include "script/Engine2D.h"
#include "script/Image.h"
#include "script/Loader.h"
#include "script/Quarn.h"
#include "script/Text.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// The demo as the player would find it: its script, package and text file, and the default font
// package, linked into a folder of its own that is the current folder while the demo plays.
class DemoFolder {
public:
    DemoFolder() {
        std::string pattern = (fs::temp_directory_path() / "quarn-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        const fs::path built(QUARN_BUILD_DIR);
        for (const char* name : {"demo.qrn", "demo.vtr", "about.txt"})
            fs::create_symlink(built / "demo" / name, path_ / name);
        fs::create_directory_symlink(built / "Res", path_ / "Res");
        fs::current_path(path_);
    }
    ~DemoFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    fs::path path_;
};

// The demo loaded on the headless engine, its frames built by hand.
class DemoPlayer {
public:
    DemoPlayer() {
        SetHeadlessMode(true);
        TZQLoader(quarn_).LoadScriptFile("demo.qrn");
        engine_ = quarn_.Engine->As2D();
        if (!engine_) throw std::runtime_error("the demo did not start the 2D engine");
        quarn_.HasAnimatedImage = quarn_.Controls.HasAnimatedImage(*quarn_.CurrentSection);
        Settle();  // the menu's opening effects
    }

    // Makes the section current as a button of the menu would, and lets its opening commands and
    // effects run to their end; from then on every frame erases and draws all its controls.
    void Show(const std::string& section) {
        quarn_.RedrawAlways = false;
        while (!quarn_.ReturnStack.empty()) quarn_.Interpreter.ReturnFromSection();
        if (section != quarn_.MainSection().Name) quarn_.Interpreter.EnterSection(section, false);
        Settle();
        quarn_.RedrawAlways = true;
    }

    void Frame() { engine_->DoFrame(); }

    // The bytes a frame moves: every drawn control's rectangle restored from the background and
    // drawn again (text glyphs not counted), the work buffer copied to the display target, and
    // the target handed to the headless display as 24-bit pixels.
    size_t FrameBytes() const {
        const int32_t w = engine_->Draw->Width, h = engine_->Draw->Height;
        auto area = [&](int32_t x, int32_t y, int32_t cw, int32_t ch) -> size_t {
            const int32_t l = std::max(x, 0), t = std::max(y, 0);
            const int32_t r = std::min(x + cw, w), b = std::min(y + ch, h);
            return r > l && b > t ? size_t(r - l) * size_t(b - t) : 0;
        };
        size_t pixels = 0;
        std::set<const TZQSection*> seen;
        for (const TZQSection* s = quarn_.CurrentSection; s && seen.insert(s).second;
             s = s->ShowCallerControls ? s->Caller : nullptr) {
            for (const auto& control : s->Controls) {
                const TZQControlObject* object = control->Control.get();
                if (auto* i = dynamic_cast<const TZQImage*>(object); i && i->Drawn)
                    pixels += 2 * area(i->LastX, i->LastY, i->LastWidth, i->LastHeight);
                else if (auto* t = dynamic_cast<const TZQText*>(object); t && t->Drawn)
                    pixels += area(t->LastX, t->LastY, t->Width, t->Height);
                else if (auto* b = dynamic_cast<const TZQButton*>(object); b && b->Drawn && b->Button->Normal)
                    pixels += 2 * area(b->LastX, b->LastY, b->Button->Normal->Width, b->Button->Normal->Height);
            }
        }
        const size_t bytesPerPixel = size_t(engine_->Draw->BytesPerPixel);
        return pixels * bytesPerPixel + size_t(w) * size_t(h) * (bytesPerPixel + 3);
    }

private:
    // Frames with the engine clock pushed on by a recorded frame's step, so that waits and
    // effects end after a fixed number of frames, however fast the frames are built.
    void Settle() {
        for (int i = 0; i < 300; ++i) {
            engine_->Time += 33;
            engine_->DoFrame();
        }
    }

    PlatformMessages messages_;
    EngineFactory2D engines_{EngineRunOptions{}};
    TQuarn quarn_{messages_, engines_};
    TVTEngine* engine_ = nullptr;
};

DemoPlayer& Demo() {
    static DemoFolder folder;
    static DemoPlayer player;
    return player;
}

void BM_DemoFrame(benchmark::State& state, const std::string& section) {
    DemoPlayer& demo = Demo();
    demo.Show(section);
    for (auto _ : state) {
        demo.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(demo.FrameBytes()));
}

// The floor: the same number of bytes moved by one memcpy per frame.
void BM_DemoFrameMemcpy(benchmark::State& state, const std::string& section) {
    DemoPlayer& demo = Demo();
    demo.Show(section);
    const size_t bytes = demo.FrameBytes();
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The menu (animated coin, five buttons), the pictures (scaled and blended images), the texts
// (a blended pane under seven texts) and the About panel drawn over the whole menu.
const int kRegistered = [] {
    for (const char* section : {"<Main Section>", "PICTURES", "TEXTS", "ABOUT"}) {
        benchmark::RegisterBenchmark((std::string("DemoFrame/") + section).c_str(), BM_DemoFrame, section)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("DemoFrameMemcpy/") + section).c_str(), BM_DemoFrameMemcpy, section)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
}  // namespace quarn
