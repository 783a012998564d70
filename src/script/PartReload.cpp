#include "script/PartReload.h"

#include <utility>

#include "script/Messages.h"
#include "script/Quarn.h"

namespace quarn {
namespace {

// Holds back the fatal message of a load that is only tried: the process goes on.
class HeldFatal final : public MessageSink {
public:
    explicit HeldFatal(MessageSink& next) : next_(next) {}
    void Show(const std::string& caption, const std::string& text) override { next_.Show(caption, text); }
    void ShowFatal(const std::string& caption, const std::string& text) override {
        if (!Text.empty()) return;
        Caption = caption;
        Text = text;
    }
    std::string Caption, Text;

private:
    MessageSink& next_;
};

}  // namespace

void TZQPartReload::PartStarts(bool packaged) {
    startLines_ = quarn_.LinesConsumed;
    startPath_ = quarn_.ResumePath;
    firstVariable_ = quarn_.Variables.size();
    // A packaged script is loaded whole every time.
    firstPart_ = packaged || (startLines_ == 0 && startPath_.empty());
}

TZQPartReload::Played TZQPartReload::TakePlayed() {
    TQuarn& q = quarn_;
    Played p;
    p.Sections = std::move(q.Sections);
    q.Sections.clear();
    p.Current = std::exchange(q.CurrentSection, nullptr);
    p.ReturnStack = std::move(q.ReturnStack);
    q.ReturnStack.clear();
    p.Variables = q.Variables;
    p.LinesConsumed = q.LinesConsumed;
    p.ResumePath = q.ResumePath;
    p.Restart = q.Restart;
    p.LowVideoMemory = q.LowVideoMemory;
    return p;
}

void TZQPartReload::PutBack(Played played) {
    TQuarn& q = quarn_;
    q.Sections = std::move(played.Sections);
    q.CurrentSection = played.Current;
    q.ReturnStack = std::move(played.ReturnStack);
    q.Variables = std::move(played.Variables);
    q.LinesConsumed = played.LinesConsumed;
    q.ResumePath = std::move(played.ResumePath);
    q.Restart = played.Restart;
    q.LowVideoMemory = played.LowVideoMemory;
}

void TZQPartReload::LoadNew(const ScriptSource& source, std::string& caption, std::string& fault) {
    TQuarn& q = quarn_;
    HeldFatal held(*q.messages_);
    // The engine and the messages are given back however the load ends.
    struct Trial {
        Trial(TQuarn& quarn, MessageSink& sink) : Quarn(quarn), Shown(std::exchange(quarn.messages_, &sink)) {
            Quarn.Reloading = true;
        }
        ~Trial() {
            Quarn.messages_ = Shown;
            Quarn.Reloading = false;
        }
        TQuarn& Quarn;
        MessageSink* Shown;
    } trial(q, held);
    try {
        q.LoadPart(source);
    } catch (const std::exception& e) {
        // A fault of the script has its message held; a file that does not open tells its own.
        caption = held.Text.empty() ? "Quarn" : held.Caption;
        fault = held.Text.empty() ? e.what() : held.Text;
    }
}

bool TZQPartReload::Reload(const ScriptSource& source) {
    TQuarn& q = quarn_;
    Played played = TakePlayed();
    // The part's own variables are created again by its CREATEVAR lines, with the values they had.
    q.KeptVariables.assign(q.Variables.begin() + static_cast<std::ptrdiff_t>(firstVariable_), q.Variables.end());
    q.Variables.resize(firstVariable_);
    q.LinesConsumed = startLines_;
    q.ResumePath = startPath_;
    q.Restart = false;
    q.EngineAsked.reset();
    q.CreateMainSection();

    std::string caption, fault;
    LoadNew(source, caption, fault);
    // Only the first part's text says which engine a fresh start would make: the default one when
    // it asks for none.
    if (fault.empty() && firstPart_ && q.EngineAsked.value_or(EngineSettings{}) != q.EngineMade) {
        caption = "Quarn";
        fault = kEngineLineChanged;
    }
    q.KeptVariables.clear();
    q.EngineAsked.reset();
    if (!fault.empty()) {
        q.FreeSections();  // what the new text created goes, controls and all
        PutBack(std::move(played));
        q.messages_->ShowInWindow(caption, fault);
        return false;
    }

    const std::string current = played.Current ? played.Current->Name : std::string();
    while (!played.Sections.empty()) played.Sections.pop_back();  // last first, as FreeSections does
    q.CurrentSection = &q.MainSection();
    for (const auto& s : q.Sections)
        if (s->Name == current) q.CurrentSection = s.get();
    q.RepeatCount = 0;
    q.Dirty = true;
    return true;
}

}  // namespace quarn
