#pragma once
// Buttons: clickable pictures with a normal, a hover and a pressed image, and the per-section list
// that follows the frame's mouse over them, turns press-and-release into clicks and draws them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/Sprite.h"
#include "platform/Tracked.h"

namespace quarn {

class TVTFont;
class TDirectSound;

class TVTButton : public Tracked {
public:
    // Called on a click; true means the handler replaced the buttons (and with them this list).
    // A handler that destroys the button is safe too: the list touches nothing more.
    using ClickHandler = std::function<bool(TVTButton* sender)>;

    enum : uint8_t { StateNormal = 0, StateHover = 1, StatePressed = 2, StateDown = 3 };

    // Sets X or Y of every image the button has.
    void SetX(int32_t x);
    void SetY(int32_t y);
    // The current image's position; 0 without one.
    int32_t GetX() const { return Current ? Current->X : 0; }
    int32_t GetY() const { return Current ? Current->Y : 0; }
    // Limits alpha to 0..255 and gives it to every image.
    void SetAlpha(int32_t alpha);

    std::unique_ptr<TVTSprite> Normal;
    std::unique_ptr<TVTSprite> Hover;
    std::unique_ptr<TVTSprite> Pressed;
    TVTSprite* Current = nullptr;
    uint8_t State = StateNormal;
    bool Down = false;  // latched down: rests in StateDown instead of StateNormal
    bool Enabled = true;
    bool Visible = true;
    int32_t Alpha = 255;
    ClickHandler OnClick;

private:
    friend class TVTButtonList;
    template <class F>
    void ForEachImage(F f) {
        for (TVTSprite* s : {Normal.get(), Hover.get(), Pressed.get()})
            if (s) f(*s);
    }
    // Follows the frame's mouse (FrameMouse); true when a click handler replaced the buttons.
    bool Track();
    // Whether (mx, my) lies on an opaque pixel of the current image.
    bool Over(int32_t mx, int32_t my) const;
};

class TVTButtonList {
public:
    // Mode is always 0 (push buttons); the sound device and font would serve button sounds and
    // hints, which this system does not use.
    TVTButtonList(TVTDDraw* draw, int32_t mode = 0, TDirectSound* sound = nullptr, TVTFont* font = nullptr);
    ~TVTButtonList();
    TVTButtonList(const TVTButtonList&) = delete;
    TVTButtonList& operator=(const TVTButtonList&) = delete;

    // A button whose images come from files (script data); empty hover or pressed names give none.
    TVTButton* AddButton(int32_t x, int32_t y, TVTButton::ClickHandler onClick, const std::string& pressedFile,
                         const std::string& hoverFile, const std::string& normalFile);
    // The same with entries of a package.
    TVTButton* AddPackageButton(int32_t x, int32_t y, TVTButton::ClickHandler onClick, const std::string& pressedName,
                                const std::string& hoverName, const std::string& normalName,
                                const std::string& packageName);

    // Mouse tracking and clicks for one frame, then DrawButtons when drawNow. Returns at once,
    // touching nothing more, when a click handler returns true.
    void Update(bool drawNow);
    void DrawButtons();

    TVTDDraw* Draw;
    int32_t Mode;
    TDirectSound* Sound;
    TVTFont* Font;
    std::vector<std::unique_ptr<TVTButton>> Items;

private:
    using Loader = std::function<bool(TVTSprite&, const std::string&)>;
    TVTButton* Add(int32_t x, int32_t y, TVTButton::ClickHandler onClick, const std::string& pressed,
                   const std::string& hover, const std::string& normal, const Loader& load);
};

}  // namespace quarn
