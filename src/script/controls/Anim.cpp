/*
 * Wraps a video player of the 2D engine as a control. PLAYANIM and STOPANIM run and stop the
 * player, and Busy follows its Running state. The erase and draw passes restore and redraw the
 * area the video covers, using LastX/LastY to remember where it last stood.
 */
#include "script/controls/Anim.h"

#include "ddraw/Engine.h"
#include "media/players/AnimPlay.h"

namespace quarn {

TZQAnim::TZQAnim(TQuarn& owner, TVTEngine& engine, const AnimSpec& spec)
    : LastX(spec.X), LastY(spec.Y), Owner(owner), Player(engine.MakeVideoPlayer()), engine_(engine) {
    Player->Load(spec.File, spec.X, spec.Y, false, spec.Looped, 0, spec.Width, spec.Height, spec.FreeAtEnd);
}

TZQAnim::~TZQAnim() = default;

bool TZQAnim::Busy() const { return Player->Running(); }

void TZQAnim::Run() { Player->Run(); }

void TZQAnim::Stop() {
    Player->Stop();
    // Also drops the effect Busy flag, so a stopped video takes effects again.
    Work.Busy = false;
}

bool TZQAnim::BeforePosition(int32_t position) const { return Player->GetTime() < position; }

int32_t TZQAnim::Left() const { return Player->DstRect.Left; }
int32_t TZQAnim::Top() const { return Player->DstRect.Top; }

bool TZQAnim::MoveTo(int32_t x, int32_t y) {
    if (x == Left() && y == Top()) return false;
    Player->MoveTo(x, y);
    return true;
}

void TZQAnim::Paint() {
    // The place is recorded before drawing, even for a stopped video, so Erase restores where it
    // last stood.
    LastX = Left();
    LastY = Top();
    // A stopped video draws nothing.
    if (Player->Running()) Player->UpdateFrame(engine_.Draw->WorkDesc);
    Drawn = true;
}

void TZQAnim::Erase() {
    // Skips only when nothing was drawn and the video has not moved. After a move from (10,10) to
    // (30,10), the old place (10,10) is restored at the player's display size.
    if (!Drawn && Left() == LastX && Top() == LastY) return;
    engine_.Draw->RestoreBackground(LastX, LastY, Player->DisplayWidth, Player->DisplayHeight);
    Drawn = false;
}

}  // namespace quarn
