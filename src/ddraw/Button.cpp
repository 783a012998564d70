/*
 * Implements the button and the list that drives it. Each frame, Update walks the visible buttons
 * in Items order. Each button hit-tests the shared FrameMouse against the opaque pixels of its
 * current image, steps its state, and fires OnClick when a press is released over it. DrawButtons
 * then paints each visible button's current image. FrameMouse is state shared by all buttons: a
 * button that takes a press clears Left, so later buttons see the mouse as released.
 */
#include "ddraw/Button.h"

#include "ddraw/EngineState.h"

namespace quarn {

void TVTButton::SetX(int32_t x) {
    ForEachImage([x](TVTSprite& s) { s.X = x; });
}

void TVTButton::SetY(int32_t y) {
    ForEachImage([y](TVTSprite& s) { s.Y = y; });
}

void TVTButton::SetAlpha(int32_t alpha) {
    if (alpha == Alpha) return;
    // The early return compares the unclamped value, so setting 300 twice still passes 255 to
    // every image both times.
    Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    ForEachImage([this](TVTSprite& s) { s.Alpha = Alpha; });
}

bool TVTButton::Over(int32_t mx, int32_t my) const {
    // A disabled button, or one whose current image is missing or unloaded, never counts as under
    // the pointer, so Track moves it straight to its resting state.
    if (!Enabled || !Current || !Current->Loaded) return false;
    const TVTSprite& img = *Current;
    // Half-open bounds: an image at X = 10 with Width = 20 covers x from 10 to 29.
    if (mx < img.X || mx >= img.X + img.Width || my < img.Y || my >= img.Y + img.Height) return false;
    // Transparent pixels inside the rectangle are not part of the button.
    return img.GetPixel(mx - img.X, my - img.Y) != 0;
}

bool TVTButton::Track() {
    if (Over(FrameMouse.X, FrameMouse.Y)) {
        // The steps follow one another within the frame, so a button the pointer reaches with
        // the left button held goes straight to pressed and takes the press from later buttons.
        if (State == StatePressed && !FrameMouse.Left) {
            // The state is set to hover before the handler runs, so a button that survives a click
            // rests in hover.
            State = StateHover;
            if (OnClick) {
                // The handler may free this button with its list: it runs from a copy, and
                // nothing of the button is touched once it is gone.
                const Ref<TVTButton> alive(this);
                const ClickHandler handler = OnClick;
                // True tells Update to stop at once, and the image selection below is skipped.
                if (handler(this) || !alive) return true;
            }
        }
        if (State == StateNormal) State = StateHover;
        if (State == StateHover && FrameMouse.Left) State = StatePressed;
        if (State == StatePressed && FrameMouse.Left) FrameMouse.Left = 0;
    } else {
        // Leaving the image drops a pending press, so releasing off the button fires no click; a
        // latched Down button rests in StateDown.
        State = Down ? StateDown : StateNormal;
    }
    // The image follows the state, falling back to Normal when the hover or pressed image is
    // absent; StateDown shows the pressed image.
    Current = Normal.get();
    if (State == StateHover && Hover) Current = Hover.get();
    if ((State == StatePressed || State == StateDown) && Pressed) Current = Pressed.get();
    return false;
}

TVTButtonList::TVTButtonList(TVTDDraw* draw, int32_t mode, TDirectSound* sound, TVTFont* font)
    : Draw(draw), Mode(mode), Sound(sound), Font(font) {}

TVTButtonList::~TVTButtonList() = default;

TVTButton* TVTButtonList::Add(int32_t x, int32_t y, TVTButton::ClickHandler onClick, const std::string& pressed,
                              const std::string& hover, const std::string& normal, const Loader& load) {
    auto button = std::make_unique<TVTButton>();
    auto image = [&](const std::string& name) {
        auto sprite = std::make_unique<TVTSprite>(Draw);
        // A failed load still keeps its sprite; Over and DrawButtons skip images that are not
        // Loaded.
        load(*sprite, name);
        sprite->X = x;
        sprite->Y = y;
        return sprite;
    };
    button->Normal = image(normal);
    button->Current = button->Normal.get();
    if (!hover.empty()) button->Hover = image(hover);
    if (!pressed.empty()) button->Pressed = image(pressed);
    button->OnClick = std::move(onClick);
    Items.push_back(std::move(button));
    // The button lives in a unique_ptr, so this pointer stays valid when later pushes grow Items.
    return Items.back().get();
}

TVTButton* TVTButtonList::AddButton(int32_t x, int32_t y, TVTButton::ClickHandler onClick,
                                    const std::string& pressedFile, const std::string& hoverFile,
                                    const std::string& normalFile) {
    return Add(x, y, std::move(onClick), pressedFile, hoverFile, normalFile,
               [](TVTSprite& s, const std::string& name) { return s.LoadFromFile(name); });
}

TVTButton* TVTButtonList::AddPackageButton(int32_t x, int32_t y, TVTButton::ClickHandler onClick,
                                           const std::string& pressedName, const std::string& hoverName,
                                           const std::string& normalName, const std::string& packageName) {
    return Add(x, y, std::move(onClick), pressedName, hoverName, normalName,
               [&packageName](TVTSprite& s, const std::string& name) {
                   return s.LoadFromPackage(packageName, name);
               });
}

void TVTButtonList::Update(bool drawNow) {
    // Earlier buttons see the mouse first, so an earlier overlapping button takes a press from
    // later ones.
    for (size_t i = 0; i < Items.size(); ++i) {
        TVTButton& button = *Items[i];
        if (!button.Visible) continue;
        // The handler may have destroyed this list: touch nothing more.
        if (button.Track()) return;
    }
    if (drawNow) DrawButtons();
}

// Drawn in Items order, so later buttons paint over earlier ones; an image with FrameRows goes
// through DrawFrame.
void TVTButtonList::DrawButtons() {
    for (const auto& button : Items) {
        if (!button->Visible || !button->Current || !button->Current->Loaded) continue;
        if (button->Current->FrameRows > 0)
            button->Current->DrawFrame();
        else
            button->Current->DrawSprite();
    }
}

}  // namespace quarn
