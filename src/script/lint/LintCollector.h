#pragma once
// Builds the linter's model from what the loader reports, and records the load faults. Loading
// runs on an engine that only remembers what was asked of it: nothing is drawn, sounded or opened.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "script/EngineLink.h"
#include "script/lint/LintModel.h"
#include "script/LoadListener.h"
#include "script/Messages.h"

namespace quarn {

class LintCollector final : public LoadListener {
public:
    // A packaged script's places name its package already ("show.vtr:show.qrn"), as the loader
    // gives them.
    LintCollector(LintModel& model, LintReport& report) : model_(model), report_(report) {}

    void LineStarted(const std::string& file, int32_t line) override;
    void LoadFault(const std::string& message) override;
    void SectionAdded(const TZQSection& section) override;
    void CommandAdded(const TZQSection& section, const TZQEffect& command) override;
    void VariableCreated(const std::string& name) override;
    std::unique_ptr<TZQControlObject> Create(const TZQSection& section, const ControlSpec& spec) override;
    void PartLoaded() override;

    // The first engine creation of the load (later ones keep that engine).
    void EngineChosen(const EngineSettings& settings);
    const LintPlace& Place() const { return place_; }

private:
    LintPart& Part();
    // The linter's section for a loader's section: the one section the loader does not announce
    // is the part's main section.
    LintSection& SectionOf(const TZQSection& section);

    LintModel& model_;
    LintReport& report_;
    LintPlace place_;
    bool partOpen_ = false;
    std::unordered_map<const TZQSection*, size_t> sections_;
    std::unordered_map<const TZQControlObject*, int> controls_;
};

// The engine of a lint: it keeps the engine's kind and does nothing else.
class LintEngine final : public EngineLink {
public:
    explicit LintEngine(bool accelerated) : accelerated_(accelerated) {}
    bool Is2D() const override { return !accelerated_; }
    uint32_t Time() const override { return 0; }
    void RunFrameLoop() override {}
    bool StopRequested() const override { return true; }
    void SetStopRequested(bool) override {}
    void PostQuit() override {}
    void SetCursorVisible(bool) override {}
    void SetShowFps(bool) override {}
    void SetWaitRetrace(bool) override {}
    void SetStatusText(const std::string&) override {}
    void ClearFpsArea() override {}
    void RestoreBackground(int32_t, int32_t, int32_t, int32_t) override {}
    void ShowStartupText() override {}
    void PrepareSection(TZQSection&) override {}
    std::unique_ptr<TVTMP3> CreateMusic(const std::string&, bool) override;
    std::string ReportCaption() const override { return "Quarn"; }
    std::string FailureText() override { return kUnknownFailure; }

private:
    bool accelerated_;
};

class LintEngineFactory final : public EngineFactory {
public:
    explicit LintEngineFactory(LintCollector& collector) : collector_(collector) {}
    std::unique_ptr<EngineLink> Create(const EngineSettings& settings, FrameClient&, std::string&) override {
        collector_.EngineChosen(settings);
        return std::make_unique<LintEngine>(settings.UseDirect3D);
    }

private:
    LintCollector& collector_;
};

// A message the script engine would show while loading becomes an error of the line being read.
class LintMessages final : public MessageSink {
public:
    // script: the place of a message before any line is read.
    LintMessages(const LintCollector& collector, LintReport& report, std::string script)
        : collector_(collector), report_(report), script_(std::move(script)) {}
    void Show(const std::string&, const std::string& text) override {
        const LintPlace& place = collector_.Place();
        report_.Error(place.File.empty() ? LintPlace{script_, 0} : place, text);
    }

private:
    const LintCollector& collector_;
    LintReport& report_;
    std::string script_;
};

}  // namespace quarn
