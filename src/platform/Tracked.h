#pragma once
// References that cannot dangle. An object that others point to without owning it (a control an
// effect steps, a button its control changes, a player that may free itself) derives from
// Tracked; a Ref<T> to it reads null from the moment the object is destroyed, so freeing a
// control, ending a section or replacing a list never leaves a pointer to freed memory.
// Main thread only: the liveness token is not synchronised.
#include <memory>

namespace quarn {

class Tracked {
public:
    Tracked() : token_(std::make_shared<Tracked*>(this)) {}
    // A copy is a different object: it gets its own token, and references to the original stay
    // with the original.
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { *token_ = nullptr; }

private:
    template <class T>
    friend class Ref;
    std::shared_ptr<Tracked*> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : token_(object ? object->Tracked::token_ : nullptr) {}

    // The object, or null once it has been destroyed (or when none was given).
    T* get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* object) const { return get() == object; }

private:
    std::shared_ptr<Tracked*> token_;
};

}  // namespace quarn
