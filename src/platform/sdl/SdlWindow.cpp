// The real window: SDL video, one renderer and one streaming texture.
#include <SDL.h>

#include <deque>

#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "platform/sdl/Fullscreen.h"
#include "platform/sdl/SdlDialogs.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/WindowFit.h"
#include "platform/sdl/WindowRenderer.h"

namespace quarn {
namespace {

uint32_t SdlFormat(const PixelFormat& f) {
    switch (f.BitsPerPixel) {
        case 15: return SDL_PIXELFORMAT_RGB555;
        case 24: return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
        case 32: return SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB words
        default: return SDL_PIXELFORMAT_RGB565;
    }
}

class SdlWindow final : public Window {
public:
    SdlWindow(const WindowSpec& spec, std::string& error) : spec_(spec) {
        // The video subsystem stays up for the rest of the process once started: the engine's
        // window lives that long anyway, and quitting it would unload the X libraries that SDL
        // opened, taking their symbols away from the leak checker of the test build.
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // Resizable in both modes, so that a window switched out of fullscreen can be resized too.
        // Hidden until the renderer is made: an OpenGL renderer has SDL replace the window with one
        // that can take it, and a window already shown would appear, vanish and come back.
        window_ = SDL_CreateWindow(spec.Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, spec.Width,
                                   spec.Height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return;
        }
        if (!spec.IconFile.empty()) {
            if (SDL_Surface* icon = SDL_LoadBMP(spec.IconFile.c_str())) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
        fullscreen_ = FullscreenSwitch(window_);
        renderer_ = CreateWindowRenderer(window_, error);
        if (!renderer_) return;
        // The picture keeps its own pixels: scaled to fit, letterboxed, mouse mapped back.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer_, spec.Width, spec.Height);
        // The frame is known only once a window manager has put one around the shown window: the
        // place is chosen without it first, and again with it if it has one.
        const FrameBorders unframed;
        Place(unframed);
        if (spec_.Fullscreen && !SwitchFullscreen(true)) spec_.Fullscreen = false;
        SDL_ShowWindow(window_);
        if (!spec_.Fullscreen) {
            SDL_PumpEvents();
            if (const FrameBorders frame = Frame(); frame != unframed) Place(frame);
        }
        DebugOutput("[Window] " + fit_.Reason);
        Repaint();
        SetDialogParent(window_);
        ok_ = true;
    }

    ~SdlWindow() override {
        SetDialogParent(nullptr);
        // A render device still open keeps its link, but its textures go with the renderer.
        if (auto link = renderLink_.lock()) {
            link->Renderer = nullptr;
            link->Show = nullptr;
        }
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool ok() const { return ok_; }

    bool PollEvent(Event& event) override {
        if (!pushed_.empty()) {
            event = pushed_.front();
            pushed_.pop_front();
            return true;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (Translate(e, event)) return true;
        return false;
    }

    bool WaitEvent(Event& event, int timeoutMs) override {
        if (PollEvent(event)) return true;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeoutMs) && Translate(e, event)) return true;
        return PollEvent(event);
    }

    void PushEvent(const Event& event) override { pushed_.push_back(event); }

    void Present(const SurfaceView& picture) override {
        const uint32_t fmt = SdlFormat(picture.Format);
        if (!texture_ || fmt != textureFormat_ || picture.Width != textureW_ || picture.Height != textureH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, fmt, SDL_TEXTUREACCESS_STREAMING, picture.Width, picture.Height);
            if (!texture_) return;
            textureFormat_ = fmt;
            textureW_ = picture.Width;
            textureH_ = picture.Height;
        }
        SDL_UpdateTexture(texture_, nullptr, picture.Pixels, picture.Pitch);
        ShowTexture(texture_);
    }

    std::unique_ptr<RenderDevice> OpenRenderDevice(std::string& error) override {
        if (!renderLink_.expired()) {
            error = "the window has a render device already";
            return nullptr;
        }
        auto link = std::make_shared<SdlRenderLink>();
        link->Renderer = renderer_;
        link->Show = [this](SDL_Texture* texture) { ShowTexture(texture); };
        auto device = OpenSdlRenderDevice(link, spec_.Width, spec_.Height, error);
        if (device) renderLink_ = link;
        return device;
    }

    void SetVsync(bool on) override { SDL_RenderSetVSync(renderer_, on ? 1 : 0); }
    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void SetCaption(const std::string& utf8Caption) override { SDL_SetWindowTitle(window_, utf8Caption.c_str()); }
    int RefreshRate() const override {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window_);
        return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    }
    int Width() const override { return spec_.Width; }
    int Height() const override { return spec_.Height; }
    bool Fullscreen() const override { return spec_.Fullscreen; }
    bool Headless() const override { return false; }

private:
    // The whole texture scaled to fit the window, letterboxed in black (the logical size does it).
    void ShowTexture(SDL_Texture* texture) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture) SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // Shows the last picture again, for a window whose size or exposure changed while no frame
    // comes (an inactive engine, or one whose picture stands still); black before the first one.
    // Events come between frames, but a frame that was not presented (its picture unchanged) leaves
    // the render device's target selected; it is selected again afterwards.
    void Repaint() {
        SDL_Texture* const target = SDL_GetRenderTarget(renderer_);
        if (target) SDL_SetRenderTarget(renderer_, nullptr);
        const auto link = renderLink_.lock();
        ShowTexture(texture_ ? texture_ : link ? link->Frame : nullptr);
        if (target) SDL_SetRenderTarget(renderer_, target);
    }

    // The window manager's frame, all 0 when there is none.
    FrameBorders Frame() const {
        FrameBorders f;
        if (SDL_GetWindowBordersSize(window_, &f.Top, &f.Left, &f.Bottom, &f.Right) != 0) return {};
        return f;
    }

    // The window's size and place in the usable part of its display, for the scale that fits.
    void Place(const FrameBorders& frame) {
        SDL_Rect usable{0, 0, spec_.Width, spec_.Height};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
            SDL_GetWindowPosition(window_, &usable.x, &usable.y);  // a screen of unknown size: scale 1 where it is
        fit_ = FitWindow(spec_.Width, spec_.Height, spec_.Scale, frame, {usable.x, usable.y, usable.w, usable.h});
        SDL_SetWindowSize(window_, fit_.Client.W, fit_.Client.H);
        SDL_SetWindowPosition(window_, fit_.Client.X, fit_.Client.Y);
    }

    static bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
        if (key.repeat) return false;
        if (key.keysym.sym == SDLK_F11) return true;
        const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
        return enter && (key.keysym.mod & KMOD_ALT) != 0;
    }

    // Into or out of fullscreen; false, the window as it was, when that fails.
    bool SwitchFullscreen(bool on) {
        std::string error;
        if (!(on ? fullscreen_.Enter(error) : fullscreen_.Leave(error))) {
            DebugOutput("[Window] Fullscreen switch failed: " + error);
            return false;
        }
        spec_.Fullscreen = on;
        return true;
    }

    void ToggleFullscreen() {
        // The bars around the picture are new: no frame may come while the engine is inactive.
        if (SwitchFullscreen(!spec_.Fullscreen)) Repaint();
    }

    void FillMouse(int x, int y, MouseState& m) {
        mouse_.X = x;
        mouse_.Y = y;
        const SDL_Keymod mod = SDL_GetModState();
        mouse_.Shift = (mod & KMOD_SHIFT) ? 1 : 0;
        mouse_.Control = (mod & KMOD_CTRL) ? 1 : 0;
        m = mouse_;
    }

    bool Translate(const SDL_Event& e, Event& out) {
        out = Event{};
        switch (e.type) {
            case SDL_QUIT:
                out.Type = EventType::Close;
                return true;
            case SDL_KEYDOWN:
                if (IsFullscreenKey(e.key)) {
                    ToggleFullscreen();
                    return false;
                }
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE: out.Type = EventType::KeyEscape; return true;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: out.Type = EventType::KeyEnter; return !e.key.repeat;
                    default: return false;
                }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
                out.Type = EventType::MouseMove;
                FillMouse(e.motion.x, e.motion.y, out.Mouse);
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const uint8_t down = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT: mouse_.Left = down, out.Button = MouseButton::Left; break;
                    case SDL_BUTTON_RIGHT: mouse_.Right = down, out.Button = MouseButton::Right; break;
                    case SDL_BUTTON_MIDDLE: mouse_.Middle = down, out.Button = MouseButton::Middle; break;
                    default: return false;
                }
                out.Type = down ? EventType::MouseDown : EventType::MouseUp;
                FillMouse(e.button.x, e.button.y, out.Mouse);
                return true;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: out.Type = EventType::Close; return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: out.Type = EventType::FocusGained; return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST: out.Type = EventType::FocusLost; return true;
                    case SDL_WINDOWEVENT_MINIMIZED: out.Type = EventType::Minimized; return true;
                    case SDL_WINDOWEVENT_RESTORED: out.Type = EventType::Restored; return true;
                    // The loop hears of it too: the window may be on another display now.
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Repaint();
                        out.Type = EventType::Exposed;
                        return true;
                    default: return false;
                }
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: {
                auto link = renderLink_.lock();
                if (!link) return false;
                link->Lost = true;
                link->Frame = nullptr;  // its pixels went with the reset
                out.Type = EventType::DeviceReset;
                return true;
            }
            default:
                return false;
        }
    }

    WindowSpec spec_;
    bool ok_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    FullscreenSwitch fullscreen_{nullptr};
    WindowFit fit_;
    SDL_Texture* texture_ = nullptr;
    uint32_t textureFormat_ = 0;
    int textureW_ = 0, textureH_ = 0;
    MouseState mouse_;
    std::deque<Event> pushed_;
    std::weak_ptr<SdlRenderLink> renderLink_;
};

}  // namespace

std::unique_ptr<Window> OpenSdlWindow(const WindowSpec& spec, std::string& error) {
    auto w = std::make_unique<SdlWindow>(spec, error);
    if (!w->ok()) return nullptr;
    return w;
}

}  // namespace quarn
