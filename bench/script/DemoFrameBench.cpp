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
#include "script/controls/Button.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/controls/Image.h"
#include "script/Loader.h"
#include "script/Quarn.h"
#include "script/controls/Text.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// The demo as the player would find it: the files it plays from and the default font package,
// linked into a folder of its own that is the current folder while the demo plays.
class DemoFolder {
public:
    DemoFolder() {
        std::string pattern = (fs::temp_directory_path() / "quarn-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        const fs::path built(QUARN_BUILD_DIR);
        // Everything the demo plays from: its script, package, text file and sounds.
        for (const auto& entry : fs::directory_iterator(built / "demo"))
            if (entry.is_regular_file() && entry.path().extension() != ".cmake" && entry.path().has_extension())
                fs::create_symlink(entry.path(), path_ / entry.path().filename());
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
    const std::string& Current() const { return quarn_.CurrentSection->Name; }

    // What a frame must move at the least: the rectangles it restores from the background
    // (Drawn says whether a picture is drawn there again; text glyphs are not counted), then the
    // work buffer copied to the display target and the target copied by the headless display.
    struct Rect {
        int32_t X, Y, W, H;
        bool Drawn;
    };
    std::vector<Rect> FrameRects() const {
        const int32_t w = engine_->Draw->Width, h = engine_->Draw->Height;
        std::vector<Rect> rects;
        auto add = [&](int32_t x, int32_t y, int32_t cw, int32_t ch, bool drawn) {
            const int32_t l = std::max(x, 0), t = std::max(y, 0);
            const int32_t r = std::min(x + cw, w), b = std::min(y + ch, h);
            if (r > l && b > t) rects.push_back({l, t, r - l, b - t, drawn});
        };
        std::set<const TZQSection*> seen;
        for (const TZQSection* s = quarn_.CurrentSection; s && seen.insert(s).second;
             s = s->ShowCallerControls ? s->Caller : nullptr) {
            for (const auto& control : s->Controls) {
                const TZQControlObject* object = control->Control.get();
                if (auto* i = dynamic_cast<const TZQImage*>(object); i && i->Drawn)
                    add(i->LastX, i->LastY, i->LastWidth, i->LastHeight, true);
                else if (auto* t = dynamic_cast<const TZQText*>(object); t && t->Drawn)
                    add(t->LastX, t->LastY, t->Width, t->Height, false);
                else if (auto* b = dynamic_cast<const TZQButton*>(object); b && b->Drawn && b->Button->Normal)
                    add(b->LastX, b->LastY, b->Button->Normal->Width, b->Button->Normal->Height, true);
            }
        }
        return rects;
    }
    int32_t Width() const { return engine_->Draw->Width; }
    int32_t Height() const { return engine_->Draw->Height; }
    int32_t BytesPerPixel() const { return engine_->Draw->BytesPerPixel; }

    size_t FrameBytes() const {
        size_t pixels = 2 * size_t(Width()) * size_t(Height());
        for (const Rect& r : FrameRects()) pixels += size_t(r.W) * size_t(r.H) * (r.Drawn ? 2 : 1);
        return pixels * size_t(BytesPerPixel());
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
    PlayEngineFactory engines_{EngineRunOptions{}};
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
    if (demo.Current() != section || demo.FrameRects().empty()) {
        state.SkipWithError("the demo did not reach the section, or draws nothing in it");
        return;
    }
    for (auto _ : state) {
        demo.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(demo.FrameBytes()));
}

// The floor: the frame's copies done by memcpy between buffers of the same sizes, rows of each
// rectangle from the background (and again from a picture) into the work buffer, then the whole
// work buffer to the target and the target to the display's copy.
class CopyFrame {
public:
    explicit CopyFrame(const DemoPlayer& demo)
        : rects_(demo.FrameRects()), pitch_(size_t(demo.Width()) * size_t(demo.BytesPerPixel())),
          bpp_(size_t(demo.BytesPerPixel())), height_(size_t(demo.Height())), background_(pitch_ * height_, 1),
          work_(pitch_ * height_), target_(work_.size()), display_(work_.size()), picture_(work_.size(), 2) {}

    void Run() {
        for (const auto& r : rects_) {
            const size_t bytes = size_t(r.W) * bpp_, at = size_t(r.X) * bpp_;
            for (int32_t row = r.Y; row < r.Y + r.H; ++row) {
                std::memcpy(&work_[size_t(row) * pitch_ + at], &background_[size_t(row) * pitch_ + at], bytes);
                if (r.Drawn) std::memcpy(&work_[size_t(row) * pitch_ + at], &picture_[size_t(row - r.Y) * bytes], bytes);
            }
        }
        std::memcpy(target_.data(), work_.data(), work_.size());
        std::memcpy(display_.data(), target_.data(), target_.size());
    }

private:
    std::vector<DemoPlayer::Rect> rects_;
    size_t pitch_, bpp_, height_;
    std::vector<uint8_t> background_, work_, target_, display_, picture_;
};

void BM_DemoFrameMemcpy(benchmark::State& state, const std::string& section) {
    DemoPlayer& demo = Demo();
    demo.Show(section);
    CopyFrame copies(demo);
    const size_t bytes = demo.FrameBytes();
    for (auto _ : state) {
        copies.Run();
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
