#pragma once
// Base of the 2D engine's objects: an Ok flag with the text of the last reported failure.
#include <string>

namespace quarn {

class TVTObject {
public:
    virtual ~TVTObject() = default;

    bool Ok = true;
    std::string ErrorText;

    // Returns Ok and copies ErrorText, so that an owner can take over a part's failure.
    bool GetError(std::string& text) const {
        text = ErrorText;
        return Ok;
    }

protected:
    void Fail(std::string text) {
        Ok = false;
        ErrorText = std::move(text);
    }
};

}  // namespace quarn
