#pragma once
// Plays the command records of the current section, once per frame, on the engine clock.
#include <cstdint>
#include <string>

#include "script/Records.h"

namespace quarn {

class TQuarn;

// The operators of IFCALL, IFJUMP and IFSETVALUE.
bool IsConditionOperator(const std::string& op);

class TZQInterpreter {
public:
    explicit TZQInterpreter(TQuarn& quarn) : quarn_(quarn) {}
    TZQInterpreter(const TZQInterpreter&) = delete;
    TZQInterpreter& operator=(const TZQInterpreter&) = delete;

    void StepEffects();
    void StepCommands();
    bool IsBlocked();
    void PlayCommand(TZQEffect& command);
    void EnterSection(const std::string& name, bool jump);
    void ReturnFromSection();
    // The click handler of every button: true when the button belongs to the current section.
    bool ButtonClicked(const TVTButton* button);

    TZQVariable* FindVariable(const std::string& name) const;
    TZQKind ControlKind(const TZQControlObject* control) const;
    bool ControlBusy(const TZQEffect& command) const;

private:
    // The engine time: the one clock of every wait.
    uint32_t Now() const;
    void StartWait(TZQEffect& command);
    void StepWait(TZQEffect& command);
    void Condition(TZQEffect& command);
    void SetValue(std::string params);
    void FreeControl(TZQControlObject* control);
    void StopOrphanedEffects();
    void Execute(const std::string& params);
    void WinOpen(const std::string& params);

    TQuarn& quarn_;
};

}  // namespace quarn
