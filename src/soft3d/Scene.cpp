/*
 * Builds and draws a scene of textured triangle meshes. AddObject reads and parses an object's
 * files, scales its vertices, derives normals and texture coordinates, and keeps the record.
 * Activate then sizes the face store, the two sort lists and the optional z-buffer for the faces
 * added so far, so objects must be added before it. Each Render turns and projects every visible
 * object's vertices and lists the faces that pass the depth, facing and window tests, each with a
 * depth key. It radix-sorts them and copies each in turn into the filler's face slot to draw it.
 */
#include "soft3d/Scene.h"

#include <algorithm>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "soft3d/ObjectFiles.h"
#include "soft3d/Rounding.h"
#include "soft3d/Trig.h"

namespace quarn {
namespace {

using soft3d::AddWrap;
using soft3d::MulWrap;
using soft3d::RoundToInt32;
using soft3d::SubWrap;
using soft3d::TVec3;

// Corners outside this depth range drop their face.
constexpr int32_t kNearestDepth = -9000;
constexpr int32_t kFarthestDepth = 32000;
// Depth keys (three depths) shifted to 0 .. kKeySpan for sorting.
constexpr int32_t kKeySpan = 3 * (kFarthestDepth - kNearestDepth);
// The eye distance of the projection, and the projection factor of the environment coordinates.
constexpr int32_t kEyeDistance = 400;
constexpr int32_t kNormalZoom = 450;

// A render mode's fill kind, and the entry it draws through without a z-buffer.
struct ModeInfo {
    int32_t FillKind;
    TFillEntry Entry;
};

// Render modes map to fill kinds 1, 3, 4, 6 and 7. Phong shares the Texture entry with TextMap and
// differs only in feeding turned normals as u and v. Any other mode gives kind 0 and the None
// entry.
ModeInfo RenderModeInfo(int32_t renderMode) {
    switch (renderMode) {
        case RenderWired: return {1, TFillEntry::Wire};
        case RenderTextMap: return {3, TFillEntry::Texture};
        case RenderSprTextMap: return {4, TFillEntry::SpriteTexture};
        case RenderMultiTextMap: return {6, TFillEntry::MultiTexture};
        case RenderPhong: return {7, TFillEntry::Texture};
        default: return {0, TFillEntry::None};
    }
}

// Inverts RenderModeInfo's kind choice, so that Activate can rebuild each object's entry from its
// fill kind when the z-buffer choice changes.
TFillEntry PlainEntry(int32_t fillKind) {
    switch (fillKind) {
        case 1: return TFillEntry::Wire;
        case 3:
        case 7: return TFillEntry::Texture;
        case 4: return TFillEntry::SpriteTexture;
        case 6: return TFillEntry::MultiTexture;
        default: return TFillEntry::None;
    }
}

// Turns (x, y, z) by Beta about y, then Gamma about x, then Alpha about z, in 32-bit integers with
// the tables' 1024 scale shifted out after each turn.
struct Rotation {
    int32_t SinA, CosA, SinB, CosB, SinG, CosG;

    explicit Rotation(const TObject3DRec& o)
        : SinA(soft3d::Sin1024(o.Alpha)), CosA(soft3d::Cos1024(o.Alpha)), SinB(soft3d::Sin1024(o.Beta)),
          CosB(soft3d::Cos1024(o.Beta)), SinG(soft3d::Sin1024(o.Gamma)), CosG(soft3d::Cos1024(o.Gamma)) {}

    // Computes a*c minus or plus b*s, wrapping in 32 bits, then shifts right by 10. With cosine
    // 1024 and sine 0, a turn gives a back unchanged.
    static int32_t Turn(int32_t a, int32_t c, int32_t b, int32_t s, bool minus) {
        const int32_t ac = MulWrap(a, c), bs = MulWrap(b, s);
        return (minus ? SubWrap(ac, bs) : AddWrap(ac, bs)) >> 10;
    }
    // Each turn reads the coordinates already turned by the one before: the Gamma turn uses z1
    // from the Beta turn, and the Alpha turn uses x1 and y1.
    TVec3 operator()(const TVec3& p) const {
        const int32_t x1 = Turn(p.X, CosB, p.Z, SinB, true);
        const int32_t z1 = Turn(p.Z, CosB, p.X, SinB, false);
        const int32_t y1 = Turn(p.Y, CosG, z1, SinG, false);
        const int32_t z2 = Turn(z1, CosG, p.Y, SinG, true);
        const int32_t x2 = Turn(x1, CosA, y1, SinA, false);
        const int32_t y2 = Turn(y1, CosA, x1, SinA, true);
        return {x2, y2, z2};
    }
};

// Perspective: x and y times the factor, divided by 400 + z (multiplied by its reciprocal) when that
// is positive, then moved by the offsets; the depth stays z.
TVec3 Project(const TVec3& r, int32_t factor, int32_t offsetX, int32_t offsetY) {
    int32_t x = MulWrap(r.X, factor), y = MulWrap(r.Y, factor);
    const int32_t d = kEyeDistance + r.Z;  // |z| < 2^22 after the shifts: no overflow
    // When 400 + z is zero or negative, x and y keep their scaled values undivided. Example: x =
    // 100, factor 200, z = 0 gives 20000 / 400 = 50 before the offset.
    if (d > 0) {
        const double reciprocal = 1.0 / double(d);
        x = RoundToInt32(double(x) * reciprocal);
        y = RoundToInt32(double(y) * reciprocal);
    }
    return {AddWrap(x, offsetX), AddWrap(y, offsetY), r.Z};
}

// Converts the text and the file name from Windows-1250 to UTF-8, writes the text to the debug
// output and shows it in a message box.
void DefaultMessageSink(const std::string& text, const std::string& file) {
    const std::string utf8 = Cp1250ToUtf8(text);
    DebugOutput(utf8);
    MessageBox("", utf8, Cp1250ToUtf8(file));
}

}  // namespace

// Works in 64 bits so that the +1 making right and bottom exclusive cannot overflow. The reset
// bounds (65535, -65535) give left 65535 against right -65534, hence an empty rectangle.
TRect TObject3DRec::BoundsOnScreen(int32_t width, int32_t height) const {
    const int64_t left = std::max<int64_t>(BoundsLeft, 0);
    const int64_t top = std::max<int64_t>(BoundsTop, 0);
    const int64_t right = std::min<int64_t>(int64_t(BoundsRight) + 1, width);
    const int64_t bottom = std::min<int64_t>(int64_t(BoundsBottom) + 1, height);
    if (left >= right || top >= bottom) return {};
    return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

TVN3D::TVN3D(const SurfaceView& frameBuffer, int32_t clipTop, int32_t clipBottom, int32_t clipLeft,
             int32_t clipRight)
    : frame_(frameBuffer),
      clipTop_(clipTop),
      clipBottom_(clipBottom),
      clipLeft_(clipLeft),
      clipRight_(clipRight),
      messageSink_(&DefaultMessageSink),
      zeroTexture_(soft3d::ZeroTextureBlock()) {
    filler_.SetFrameBuffer(frameBuffer.Pixels);
    // The real pitch: a 15-bit row is as long as a 16-bit one.
    filler_.SetScreen(frameBuffer.Width, frameBuffer.Height, frameBuffer.Format.BitsPerPixel, frameBuffer.Pitch);
    filler_.SetClipWindow(clipTop, clipBottom, clipLeft, clipRight);
}

TVN3D::~TVN3D() = default;

void TVN3D::Report(const std::string& text, const std::string& file) const {
    if (messageSink_) messageSink_(text, file);
}

// Records are owned through unique_ptr, so their addresses, and the texture pointers into their
// own blocks, stay put while objects_ grows.
TObject3DRec* TVN3D::AddObject(const std::string& package, const std::string& meshName,
                               const std::string& texture1Name, const std::string& texture2Name, bool convert555,
                               int32_t mappingMode, int32_t renderMode, int32_t screenX, int32_t screenY,
                               double scaleX, double scaleY, double scaleZ, bool twoSided) {
    auto object = std::make_unique<TObject3DRec>();
    const int32_t bits = frame_.Format.BitsPerPixel;
    soft3d::TObjectFiles files =
        soft3d::ReadObjectFiles(package, meshName, texture1Name, texture2Name, bits, convert555);
    object->Texture1Block = std::move(files.Texture1);
    object->Texture2Block = std::move(files.Texture2);
    std::string problem = std::move(files.Problem);

    soft3d::TMeshData mesh;
    // A missing mesh leaves the mesh empty. A mesh that fails to parse replaces any earlier
    // problem with the damaged-mesh message.
    if (files.Mesh && !soft3d::ParseMesh(files.Mesh->data(), files.Mesh->size(), mesh))
        problem = soft3d::kDamagedMesh + meshName;
    if (!problem.empty()) {
        Report(problem, package.empty() ? meshName : package + ":" + meshName);
        object->Damaged = true;
        // Clearing the mesh leaves the object with no vertices or faces, so it draws nothing.
        mesh = {};
    }

    const std::array<double, 3> scale = {scaleX, scaleY, scaleZ};
    std::vector<TVec3> filePoints(mesh.Vertices.size());
    object->Vertices.resize(mesh.Vertices.size());
    // Vertices are scaled and rounded. The normals come from points taken back through
    // FileCoordinate from these rounded values, not from the raw file values.
    for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
        const TVec3& v = mesh.Vertices[i];
        object->Vertices[i] = {RoundToInt32(v.X * scaleX), RoundToInt32(v.Y * scaleY), RoundToInt32(v.Z * scaleZ)};
        const TVec3& s = object->Vertices[i];
        filePoints[i] = {RoundToInt32(soft3d::FileCoordinate(s.X, scaleX)),
                         RoundToInt32(soft3d::FileCoordinate(s.Y, scaleY)),
                         RoundToInt32(soft3d::FileCoordinate(s.Z, scaleZ))};
    }
    object->VertexCount = int32_t(mesh.Vertices.size());
    object->FaceCount = int32_t(mesh.Faces.size());
    object->Normals = soft3d::VertexNormals(filePoints, mesh.Faces);
    object->TexCoords = soft3d::TextureCoordinates(mappingMode, object->Vertices, scale, object->Normals);
    object->Faces = std::move(mesh.Faces);
    // Sized to the vertex count, because ListFaces indexes both by vertex number.
    object->Projected.resize(mesh.Vertices.size());
    object->ProjectedNormals.resize(mesh.Vertices.size());

    const ModeInfo mode = RenderModeInfo(renderMode);
    object->ScreenX = screenX;
    object->ScreenY = screenY;
    object->TwoSided = twoSided;
    object->FillKind = mode.FillKind;
    // Chosen by the current z-buffer setting; Activate sets it again for every listed object.
    object->FillRoutine = useZBuffer_ ? ZBufferedEntry(mode.Entry) : mode.Entry;
    // A texture that did not load reads as zero texels.
    object->Texture1 = object->Texture1Block.empty() ? zeroTexture_.data() : object->Texture1Block.data();
    object->Texture2 = object->Texture2Block.empty() ? zeroTexture_.data() : object->Texture2Block.data();

    // These totals size the face lists at the next Activate.
    totalFaces_ += object->FaceCount;
    totalVertices_ += object->VertexCount;
    objectList_.push_back(object.get());
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

void TVN3D::Activate(bool useZBuffer) {
    const size_t capacity = size_t(totalFaces_);
    // Holds one slot per face of every object added since construction or the last Deactivate, so
    // ListFaces never needs to allocate.
    faceStore_.assign(capacity, TVNFace{});
    sortList_.assign(capacity, SortEntry{});
    sortScratch_.assign(capacity, SortEntry{});
    faceListCount_ = 0;
    useZBuffer_ = useZBuffer;
    if (useZBuffer) {
        // Negative sizes count as 0, and every entry starts empty.
        zBuffer_.assign(size_t(std::max(frame_.Width, 0)) * size_t(std::max(frame_.Height, 0)), TVNPolyFiller::ZEmpty);
        filler_.SetZBuffer(zBuffer_.data());
    } else {
        zBuffer_ = {};
        filler_.SetZBuffer(nullptr);
    }
    // Rebuilds the entries from the fill kind, since AddObject chose them under the z-buffer
    // setting of its own time.
    for (TObject3DRec* object : objectList_) {
        const TFillEntry entry = PlainEntry(object->FillKind);
        object->FillRoutine = useZBuffer ? ZBufferedEntry(entry) : entry;
    }
}

void TVN3D::Deactivate() {
    faceStore_ = {};
    sortList_ = {};
    sortScratch_ = {};
    faceListCount_ = 0;
    zBuffer_ = {};
    filler_.SetZBuffer(nullptr);
    useZBuffer_ = false;
    // Only the list is emptied: objects_ keeps the records, so pointers already handed out stay
    // valid, and later AddObject calls start a new count.
    objectList_.clear();
    totalFaces_ = 0;
    totalVertices_ = 0;
}

void TVN3D::Render() {
    if (objectList_.empty()) return;
    faceListCount_ = 0;
    // Resets the depth buffer every frame, before any face is drawn.
    if (useZBuffer_) std::fill(zBuffer_.begin(), zBuffer_.end(), TVNPolyFiller::ZEmpty);
    for (TObject3DRec* object : objectList_) {
        if (!object->Visible) continue;
        // Resets bounds only for visible objects, so a hidden object keeps those of the last frame
        // it was drawn in.
        object->BoundsLeft = object->BoundsTop = 65535;
        object->BoundsRight = object->BoundsBottom = -65535;
        Transform(*object);
        ListFaces(*object);
    }
    SortFaces();
    for (int32_t i = 0; i < faceListCount_; ++i) {
        // Copies the face by value into the filler's slot, which is what the fill entries read.
        filler_.Face = faceStore_[sortList_[size_t(i)].Face];
        filler_.Fill(filler_.Face.FillRoutine);
    }
}

void TVN3D::Transform(TObject3DRec& object) const {
    const Rotation rotate(object);
    for (size_t i = 0; i < object.Vertices.size(); ++i)
        object.Projected[i] = Project(rotate(object.Vertices[i]), Zoom, object.ScreenX, object.ScreenY);
    // Normals are turned with the object and projected with factor 450 about (128, 128), giving
    // environment coordinates. Only fill kinds 6 and 7 read them.
    if (object.FillKind == 6 || object.FillKind == 7)
        for (size_t i = 0; i < object.Normals.size(); ++i)
            object.ProjectedNormals[i] = Project(rotate(object.Normals[i]), kNormalZoom, 128, 128);
}

void TVN3D::ListFaces(TObject3DRec& object) {
    // Strict outcodes: a corner on the window's edge is inside.
    const auto outcode = [this](const TVNCorner& c) {
        return (c.Y < clipTop_ ? 1 : 0) | (c.Y > clipBottom_ ? 2 : 0) | (c.X < clipLeft_ ? 4 : 0) |
               (c.X > clipRight_ ? 8 : 0);
    };
    // The store's size is the capacity fixed by Activate.
    const int32_t capacity = int32_t(faceStore_.size());
    for (const soft3d::TFaceIndices& f : object.Faces) {
        // Objects added after Activate have no room in the lists.
        if (faceListCount_ >= capacity) return;
        TVNFace& face = faceStore_[size_t(faceListCount_)];
        const int32_t numbers[3] = {f.A, f.B, f.C};
        int32_t key = 0;
        bool inRange = true;
        for (int k = 0; k < 3 && inRange; ++k) {
            // Vertex numbers count from 1.
            const size_t n = size_t(numbers[k] - 1);
            const TVec3& p = object.Projected[n];
            // The corner loop stops at the first corner out of range. The face is then skipped,
            // and the next face reuses its slot, since faceListCount_ has not moved.
            inRange = p.Z >= kNearestDepth && p.Z <= kFarthestDepth;
            TVNCorner& c = face.Corners[k];
            c = TVNCorner{};
            c.X = p.X;
            c.Y = p.Y;
            c.Depth = p.Z;
            // The key is the sum of the three depths, between -27000 and 96000.
            key += p.Z;
            if (object.FillKind == 3 || object.FillKind == 4 || object.FillKind == 6) {
                c.U = object.TexCoords[n].X;
                c.V = object.TexCoords[n].Y;
            }
            // Kind 7 maps the texture by the projected normals. Kind 6 takes its texture
            // coordinates from the table and the normals as the second pair.
            if (object.FillKind == 7) {
                c.U = object.ProjectedNormals[n].X;
                c.V = object.ProjectedNormals[n].Y;
            }
            if (object.FillKind == 6) {
                c.EU = object.ProjectedNormals[n].X;
                c.EV = object.ProjectedNormals[n].Y;
            }
        }
        if (!inRange) continue;
        const TVNCorner& c0 = face.Corners[0];
        const TVNCorner& c1 = face.Corners[1];
        const TVNCorner& c2 = face.Corners[2];
        if (!object.TwoSided) {
            // Computes twice the signed area in screen coordinates, wrapping in 32 bits. Example:
            // corners (0,0), (0,10), (10,0) give 10*10 - 0*0 = 100 and are kept; swapping the last
            // two gives -100 and culls the face. Zero-area faces are kept.
            const int32_t turn = SubWrap(MulWrap(SubWrap(c2.X, c0.X), SubWrap(c1.Y, c0.Y)),
                                         MulWrap(SubWrap(c1.X, c0.X), SubWrap(c2.Y, c0.Y)));
            if (turn < 0) continue;  // it faces away
            // Culls the face only when all three corners lie beyond the same window edge.
            // Two-sided faces skip both tests and are left to the filler's clipping.
            if ((outcode(c0) & outcode(c1) & outcode(c2)) != 0) continue;
        }
        for (const TVNCorner& c : face.Corners) {
            object.BoundsLeft = std::min(object.BoundsLeft, c.X);
            object.BoundsTop = std::min(object.BoundsTop, c.Y);
            object.BoundsRight = std::max(object.BoundsRight, c.X);
            object.BoundsBottom = std::max(object.BoundsBottom, c.Y);
        }
        face.Texture1 = object.Texture1;
        face.Texture2 = object.Texture2;
        face.FillRoutine = object.FillRoutine;
        // The face index is the slot number at listing time; sorting moves only these entries, not
        // the faces.
        sortList_[size_t(faceListCount_)] = {key, uint32_t(faceListCount_)};
        ++faceListCount_;
    }
}

void TVN3D::SortFaces() {
    // Nearest first with a z-buffer (so hidden pixels fail the depth test early), farthest first
    // without one (so nearer faces paint over farther ones). Two stable counting passes over the
    // 17-bit shifted key: faces of equal key keep the order they were listed in, so every frame is
    // determined.
    const auto radix = [this](int32_t key) {
        // With a z-buffer the radix is key + 27000, so the smallest depth sum sorts first; without
        // one it is 96000 - key, so the largest sorts first. Both lie in 0 .. 123000.
        return uint32_t(useZBuffer_ ? key - 3 * kNearestDepth : 3 * kFarthestDepth - key);
    };
    // Since 123000 < 131072, the radix fits two digits: 9 low bits and 8 high bits.
    static_assert(kKeySpan < (1 << 17));
    constexpr uint32_t kLowBits = 9;
    constexpr uint32_t kLowMask = (1u << kLowBits) - 1;
    std::array<uint32_t, 1u << kLowBits> low{};
    std::array<uint32_t, 1u << (17 - kLowBits)> high{};
    const size_t n = size_t(faceListCount_);
    // Counts both digit histograms in one pass. Example: depth sums of 300 with a z-buffer give
    // radix 27300, low digit 164 and high digit 53.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = radix(sortList_[i].Key);
        ++low[r & kLowMask];
        ++high[r >> kLowBits];
    }
    // Turns counts into exclusive starting positions: counts 2, 0, 3 become 0, 2, 2.
    const auto toStarts = [](auto& counts) {
        uint32_t sum = 0;
        for (uint32_t& c : counts) sum += std::exchange(c, sum);
    };
    toStarts(low);
    toStarts(high);
    // Scatters by low digit into the scratch list, then by high digit back. Each pass keeps order
    // among equal digits, so the second pass leaves the full 17-bit order.
    for (size_t i = 0; i < n; ++i) sortScratch_[low[radix(sortList_[i].Key) & kLowMask]++] = sortList_[i];
    for (size_t i = 0; i < n; ++i) sortList_[high[radix(sortScratch_[i].Key) >> kLowBits]++] = sortScratch_[i];
}

}  // namespace quarn
