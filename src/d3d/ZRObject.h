#pragma once
// The base of the accelerated engine's classes: a success flag and the text of the first failure,
// which an owner reads after construction and takes over as its own.
#include <string>

namespace quarn {

class TZRobject {
public:
    virtual ~TZRobject() = default;

    void SetError(const std::string& text) {
        Ok = false;
        ErrorText = text;
    }

    bool Ok = true;
    std::string ErrorText;
};

}  // namespace quarn
