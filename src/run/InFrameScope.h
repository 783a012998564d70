#pragma once
// Sets an engine's InFrame flag while a frame's callbacks run and clears it however they end, so a
// callback that pumps the loop cannot enter the frame again.
namespace quarn {

class InFrameScope {
public:
    explicit InFrameScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~InFrameScope() { flag_ = false; }
    InFrameScope(const InFrameScope&) = delete;
    InFrameScope& operator=(const InFrameScope&) = delete;

private:
    bool& flag_;
};

}  // namespace quarn
