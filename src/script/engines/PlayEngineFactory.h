#pragma once
// The engines a presentation plays on (the lint run has an engine factory of its own).
#include <memory>
#include <string>

#include "run/RunControl.h"
#include "script/EngineLink.h"
#include "sound/SoundSystem.h"

namespace quarn {

// Makes the engine the script's engine line asks for: the accelerated engine for its word, the
// 2D engine otherwise (and by default). The process's sound output is made with the first engine.
class PlayEngineFactory final : public EngineFactory {
public:
    explicit PlayEngineFactory(EngineRunOptions options);
    ~PlayEngineFactory() override;
    std::unique_ptr<EngineLink> Create(const EngineSettings& settings, FrameClient& client, std::string& error) override;

private:
    EngineRunOptions options_;  // handed to the one engine of the process
    // The process's sound output, made with the first engine; it outlives the engine and every
    // player made on its mixer, since the factory outlives the script engine.
    std::unique_ptr<TSoundSystem> sound_;
};

}  // namespace quarn
