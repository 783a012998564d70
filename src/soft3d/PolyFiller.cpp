/*
 * Draws one triangle, Face, into a 15- or 16-bit frame buffer, textured with optional depth
 * buffering, or as three wire lines. SetScreen and SetClipWindow both end in UpdateClip, which
 * intersects the requested window with the screen, and Drawable checks that setup before any pixel
 * is written. Fill picks one FillTriangle instantiation per entry; it sorts the corners by row,
 * walks a left and a right edge in 16.16 fixed point and hands each row to a span kernel from
 * kernels_. FillWire draws each edge through DrawLine, which clips in 128-bit integers and then
 * steps with an integer error term.
 */
#include "soft3d/PolyFiller.h"

#include <algorithm>
#include <array>
#include <utility>

#include "soft3d/Rounding.h"

namespace quarn {
namespace {

using soft3d::RoundInRange;

// The values interpolated along the edges, in this order.
enum ValueIndex { kX, kU, kV, kEU, kEV, kDepth, kValueCount };
using Values = std::array<uint32_t, kValueCount>;

struct Edge {
    Values At;
    Values Slope;
};

// Rows > 0: the per-row slope of one value, ((to - from) * 65536) / rows, in 32 bits; truncating
// in the plain entries, the nearest integer to the product with the reciprocal in the depth-buffered
// ones. An edge with no rows is never stepped and keeps the undivided product.
template <bool ZBuffered>
uint32_t Slope(uint32_t from, uint32_t to, int64_t rows) {
    // Unsigned subtraction and shift give the difference times 65536 modulo 2^32: 10 to 30 over 4
    // rows gives 1310720 / 4 = 327680, 5.0 per row; 30 to 10 gives -327680.
    const int32_t product = int32_t((to - from) << 16);
    if (rows == 0) return uint32_t(product);
    if constexpr (ZBuffered)
        return uint32_t(RoundInRange(double(product) * soft3d::Reciprocal(rows)));
    else
        return uint32_t(int32_t(product / rows));
}

// The lines' products reach 64 bits; their quotients lie between the end points again.
using Wide = __int128;

}  // namespace

// Only the three textured entries have depth-buffered forms; every other entry, the depth-buffered
// ones included, comes back unchanged.
TFillEntry ZBufferedEntry(TFillEntry entry) {
    switch (entry) {
        case TFillEntry::Texture: return TFillEntry::TextureZ;
        case TFillEntry::SpriteTexture: return TFillEntry::SpriteTextureZ;
        case TFillEntry::MultiTexture: return TFillEntry::MultiTextureZ;
        default: return entry;
    }
}

void TVNPolyFiller::SetScreen(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowStride) {
    // Negative sizes become 0, and a width or height of 0 leaves the clip window empty, so
    // Drawable fails.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bitsPerPixel_ = bitsPerPixel;
    rowStride_ = rowStride;
    UpdateClip();
}

void TVNPolyFiller::SetFrameBuffer(uint8_t* address) { frameBase_ = address; }

void TVNPolyFiller::SetZBuffer(int16_t* address) { zBase_ = address; }

void TVNPolyFiller::SetClipWindow(int32_t top, int32_t bottom, int32_t left, int32_t right) {
    setTop_ = top;
    setBottom_ = bottom;
    setLeft_ = left;
    setRight_ = right;
    UpdateClip();
}

// A 320 x 200 screen with a window of top -10, bottom 500, left 5, right 400 gives 0, 199, 5, 319.
void TVNPolyFiller::UpdateClip() {
    clipTop_ = std::max(setTop_, 0);
    clipLeft_ = std::max(setLeft_, 0);
    clipBottom_ = std::min(setBottom_, height_ - 1);
    clipRight_ = std::min(setRight_, width_ - 1);
}

bool TVNPolyFiller::Drawable() const {
    return frameBase_ && (bitsPerPixel_ == 15 || bitsPerPixel_ == 16) && rowStride_ >= width_ * 2 &&
           clipTop_ <= clipBottom_ && clipLeft_ <= clipRight_;
}

void TVNPolyFiller::Fill(TFillEntry entry) {
    switch (entry) {
        case TFillEntry::None: return FillNone();
        case TFillEntry::Wire: return FillWire();
        case TFillEntry::Texture: return FillTexture();
        case TFillEntry::SpriteTexture: return FillSpriteTexture();
        case TFillEntry::MultiTexture: return FillMultiTexture();
        case TFillEntry::TextureZ: return FillTextureZ();
        case TFillEntry::SpriteTextureZ: return FillSpriteTextureZ();
        case TFillEntry::MultiTextureZ: return FillMultiTextureZ();
    }
}

void TVNPolyFiller::FillTexture() { FillTriangle<Kind::Texture, false>(); }
void TVNPolyFiller::FillSpriteTexture() { FillTriangle<Kind::Sprite, false>(); }
void TVNPolyFiller::FillMultiTexture() { FillTriangle<Kind::Blend, false>(); }
void TVNPolyFiller::FillTextureZ() { FillTriangle<Kind::Texture, true>(); }
void TVNPolyFiller::FillSpriteTextureZ() { FillTriangle<Kind::Sprite, true>(); }
void TVNPolyFiller::FillMultiTextureZ() { FillTriangle<Kind::Blend, true>(); }

template <TVNPolyFiller::Kind K, bool ZBuffered>
void TVNPolyFiller::FillTriangle() {
    // Every kind needs Texture1, blends also need Texture2 and depth-buffered fills a z buffer;
    // otherwise nothing is drawn.
    if (!Drawable() || !Face.Texture1 || (K == Kind::Blend && !Face.Texture2) || (ZBuffered && !zBase_)) return;
    constexpr bool kUsed[kValueCount] = {true, true, true, K == Kind::Blend, K == Kind::Blend, ZBuffered};

    // A corner on the left or right clip column counts as outside.
    const auto outcode = [this](const TVNCorner& k) {
        // When all three codes are 0 the triangle lies wholly inside and span and rows skip their
        // clipping work. With clipLeft_ 0, a corner at X = 0 is outside.
        return (k.Y < clipTop_ ? 1 : 0) | (k.Y > clipBottom_ ? 2 : 0) | (k.X <= clipLeft_ ? 4 : 0) |
               (k.X >= clipRight_ ? 8 : 0);
    };
    TVNCorner c[3] = {Face.Corners[0], Face.Corners[1], Face.Corners[2]};
    const bool clipped = (outcode(c[0]) | outcode(c[1]) | outcode(c[2])) != 0;

    // Corner 0 the top, 2 the bottom; the order of the exchanges decides between equal rows.
    if (c[2].Y < c[1].Y) std::swap(c[1], c[2]);
    if (c[1].Y < c[0].Y) std::swap(c[0], c[1]);
    if (c[2].Y < c[1].Y) std::swap(c[1], c[2]);

    const auto values = [](const TVNCorner& k) -> Values {
        return {uint32_t(k.X), uint32_t(k.U), uint32_t(k.V), uint32_t(k.EU), uint32_t(k.EV), uint32_t(k.Depth)};
    };
    const Values q0 = values(c[0]), q1 = values(c[1]), q2 = values(c[2]);
    const auto slopes = [&](const Values& from, const Values& to, int64_t rows) {
        Values s{};
        for (int i = 0; i < kValueCount; ++i)
            if (kUsed[i]) s[i] = Slope<ZBuffered>(from[i], to[i], rows);
        return s;
    };
    // 655 (about 0.01) keeps exact coordinates from truncating one unit low after stepping.
    const auto start = [&](const Values& q) {
        Values v{};
        for (int i = 0; i < kValueCount; ++i)
            if (kUsed[i]) v[i] = (q[i] << 16) + (i == kDepth ? 0 : 655);
        return v;
    };

    // s01 runs down the edge from the top to the middle corner, s02 down the long edge from the
    // top to the bottom corner.
    const Values s01 = slopes(q0, q1, int64_t(c[1].Y) - c[0].Y);
    const Values s02 = slopes(q0, q2, int64_t(c[2].Y) - c[0].Y);
    const int32_t x0 = c[0].X, x1 = c[1].X, x2 = c[2].X;
    const int32_t sx01 = int32_t(s01[kX]), sx02 = int32_t(s02[kX]);
    bool exchanged;
    if (c[0].Y == c[1].Y && x0 != x1)
        // A flat top: the corner with the smaller x starts the left edge, in whichever order the
        // two are listed (the slope rule below would compare an undivided width with a slope).
        exchanged = x1 > x0;
    else
        exchanged = (x1 > x0 && (x1 > x2 || sx01 > sx02)) || (x1 <= x0 && x1 > x2 && sx01 >= sx02);
    Edge left{start(q0), s01};
    Edge right{start(q0), s02};
    if (exchanged) std::swap(left.Slope, right.Slope);
    // The edge that bends at the middle corner; its slope is replaced there.
    Edge& shortEdge = exchanged ? right : left;

    const auto advance = [&](int64_t rows) {
        const uint32_t k = uint32_t(rows);  // k * slope modulo 2^32 is k single steps
        for (int i = 0; i < kValueCount; ++i)
            if (kUsed[i]) {
                left.At[i] += k * left.Slope[i];
                right.At[i] += k * right.Slope[i];
            }
    };

    soft3d::SpanFn kernel;
    if constexpr (K == Kind::Texture)
        kernel = ZBuffered ? kernels_->TextureZ : kernels_->Texture;
    else if constexpr (K == Kind::Sprite)
        kernel = ZBuffered ? kernels_->SpriteTextureZ : kernels_->SpriteTexture;
    else
        kernel = ZBuffered ? kernels_->MultiTextureZ : kernels_->MultiTexture;

    const auto span = [&](int32_t y) {
        // Pixels xl to xr - 1 are drawn: edges at 5.01 and 9.01 give xl 5, xr 9 and 4 pixels; an
        // empty or reversed row draws nothing.
        int32_t xl = int32_t(left.At[kX]) >> 16;
        const int32_t xr = int32_t(right.At[kX]) >> 16;
        int32_t w = xr - xl;
        if (w <= 0) return;
        Values at = left.At;
        Values step{};
        const double reciprocal = soft3d::Reciprocal(w);
        for (int i = kX + 1; i < kValueCount; ++i)
            if (kUsed[i]) {
                // X is not interpolated along the row; each other value steps by the difference
                // between the edges over w, truncated, or with depth rounded after multiplying by
                // the reciprocal.
                const int32_t d = int32_t(right.At[i] - left.At[i]);
                step[i] = ZBuffered ? uint32_t(RoundInRange(double(d) * reciprocal)) : uint32_t(d / w);
            }
        if (clipped) {
            // xr is exclusive, so an xr equal to clipLeft_ passes here and ends at w == 0 below.
            if (xr < clipLeft_ || xl > clipRight_) return;
            if (xl < clipLeft_) {
                // xl = -3 with clipLeft_ 0 cuts 3 pixels and moves each value 3 steps on.
                const int32_t cut = clipLeft_ - xl;
                w -= cut;
                if (w == 0) return;
                for (int i = kX + 1; i < kValueCount; ++i)
                    if (kUsed[i]) at[i] += uint32_t(cut) * step[i];
                xl = clipLeft_;
            }
            if (xl + w - 1 > clipRight_) w = clipRight_ - xl + 1;
        }
        soft3d::Span s;
        s.Dst = reinterpret_cast<uint16_t*>(frameBase_ + int64_t(y) * rowStride_) + xl;
        // The z buffer's rows are width_ entries long, whatever rowStride_ is.
        s.Z = ZBuffered ? zBase_ + int64_t(y) * width_ + xl : nullptr;
        s.Count = w;
        s.U = at[kU];
        s.V = at[kV];
        s.EU = at[kEU];
        s.EV = at[kEV];
        s.Depth = at[kDepth];
        s.DU = step[kU];
        s.DV = step[kV];
        s.DEU = step[kEU];
        s.DEV = step[kEV];
        s.DDepth = step[kDepth];
        s.Texture1 = Face.Texture1;
        s.Texture2 = Face.Texture2;
        kernel(s);
    };

    // Rows y to end - 1; false when a row below the window ended the whole triangle. Rows above the
    // window draw nothing and are stepped over at once.
    const auto rows = [&](int64_t y, int64_t end) {
        if (!clipped) {
            for (; y < end; ++y) {
                span(int32_t(y));
                advance(1);
            }
            return true;
        }
        if (y < clipTop_ && y < end) {
            // Rows above the window are jumped over with one advance, up to the top of the window
            // or the end of this part.
            const int64_t skip = std::min<int64_t>(end, clipTop_) - y;
            advance(skip);
            y += skip;
        }
        for (; y < end; ++y) {
            // Rows only grow, so the first row below the window ends this part and, by returning
            // false, the bottom part too.
            if (y > clipBottom_) return false;
            span(int32_t(y));
            advance(1);
        }
        return true;
    };

    if (c[0].Y != c[1].Y && !rows(c[0].Y, c[1].Y)) return;
    // The other edge keeps going; the short edge now runs from the middle corner to the bottom
    // one.
    shortEdge.Slope = slopes(q1, q2, int64_t(c[2].Y) - c[1].Y);
    // With a flat top no row has been stepped, so the short edge would still start at corner 0; it
    // restarts at corner 1. Otherwise stepping has already brought it there.
    if (c[0].Y == c[1].Y) shortEdge.At = start(q1);
    // Bottom part: rows c[1].Y to c[2].Y - 1; row c[2].Y itself is never filled.
    rows(c[1].Y, c[2].Y);
}

// Each corner is plotted by both lines that meet there; DrawLine does the Drawable check.
void TVNPolyFiller::FillWire() {
    const TVNCorner* c = Face.Corners;
    DrawLine(c[0].X, c[0].Y, c[1].X, c[1].Y);
    DrawLine(c[1].X, c[1].Y, c[2].X, c[2].Y);
    DrawLine(c[2].X, c[2].Y, c[0].X, c[0].Y);
}

void TVNPolyFiller::DrawLine(int32_t xa0, int32_t ya0, int32_t xb0, int32_t yb0) {
    if (!Drawable()) return;
    // Coordinate differences reach 2^32 and their products 2^64, so clipping runs in 128 bits.
    Wide xa = xa0, ya = ya0, xb = xb0, yb = yb0;
    const Wide top = clipTop_, bottom = clipBottom_, left = clipLeft_, right = clipRight_;
    // Clip against the columns, then the rows; both ends then lie inside the window.
    if (xa >= xb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (xa > right) return;
    // Moves end a along the line to the left column, truncating: (-10, 0) to (10, 20) with left 0
    // gives (0, 10).
    if (xa < left) {
        if (xb < left) return;
        if (ya != yb) ya = yb - ((xb - left) * (yb - ya)) / (xb - xa);
        xa = left;
    }
    if (xb > right) {
        if (ya != yb) yb = ya + ((right - xa) * (yb - ya)) / (xb - xa);
        xb = right;
    }
    if (ya >= yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    if (ya > bottom) return;
    if (ya < top) {
        if (yb < top) return;
        if (xa != xb) xa = xb - ((yb - top) * (xb - xa)) / (yb - ya);
        ya = top;
    }
    if (yb > bottom) {
        if (xa != xb) xb = xa + ((bottom - ya) * (xb - xa)) / (yb - ya);
        yb = bottom;
    }

    int32_t x = int32_t(xa), y = int32_t(ya);
    int32_t xEnd = int32_t(xb), yEnd = int32_t(yb);
    const auto plot = [this](int32_t px, int32_t py) {
        reinterpret_cast<uint16_t*>(frameBase_ + int64_t(py) * rowStride_)[px] = WireColor;
    };
    int32_t dx = xEnd - x;
    if (dx == 0) {
        for (int32_t py = std::min(y, yEnd); py <= std::max(y, yEnd); ++py) plot(x, py);
        return;
    }
    if (dx < 0) {
        std::swap(x, xEnd);
        std::swap(y, yEnd);
        dx = -dx;
    }
    int32_t dy = yEnd - y;
    if (dy == 0) {
        for (int32_t i = 0; i <= dx; ++i) plot(x + i, y);
        return;
    }
    const int32_t rowStep = dy < 0 ? -1 : 1;
    dy = dy < 0 ? -dy : dy;
    const bool xMajor = dx >= dy;
    const int32_t major = xMajor ? dx : dy;
    const int32_t minor = xMajor ? dy : dx;
    // From (0, 0) to (5, 2), with major 5 and minor 2, the error starts at -1 and the loop plots
    // (0, 0), (1, 0), (2, 1), (3, 1), (4, 2) and (5, 2), both ends included.
    int32_t error = 2 * minor - major;
    for (int32_t i = 0; i <= major; ++i) {
        plot(x, y);
        if (xMajor)
            ++x;
        else
            y += rowStep;
        if (error < 0) {
            error += 2 * minor;
        } else {
            error += 2 * minor - 2 * major;
            if (xMajor)
                y += rowStep;
            else
                ++x;
        }
    }
}

}  // namespace quarn
