#pragma once
// The software 3D scene: textured triangle meshes turned, projected, culled, sorted and handed to
// the polygon filler face by face, drawn into a 15- or 16-bit frame buffer (the 2D engine's work
// buffer). One scene per script section that has 3D objects; the section's 3D-object controls hold
// the records that AddObject returns.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Rect.h"
#include "graphics/PixelFormat.h"
#include "soft3d/Mesh.h"
#include "soft3d/PolyFiller.h"
#include "soft3d/Texture.h"

namespace quarn {

// Render modes (the script's render words) and the fill kinds they give.
enum TRenderMode : int32_t {
    RenderNone = 0,         // any other word: nothing is drawn
    RenderWired = 1,        // "WIRED"
    RenderTextMap = 2,      // "TEXTMAP"
    RenderSprTextMap = 3,   // "SPRTEXTMAP": texels of 0 are left out
    RenderMultiTextMap = 4, // "MULTITEXTMAP": texture blended with an environment texture
    RenderPhong = 5,        // "PHONG": the texture mapped by the turned normals
};

// One object of a scene. Angles are in hundredths of a degree (any value: it is taken modulo
// 36000, so 36000 is 0); Beta turns about the vertical axis first, Gamma about the horizontal axis
// second, Alpha about the viewing axis last.
struct TObject3DRec {
    TObject3DRec() = default;
    // Texture1 and Texture2 point into the record's own blocks: records are held by address only.
    TObject3DRec(const TObject3DRec&) = delete;
    TObject3DRec& operator=(const TObject3DRec&) = delete;

    int32_t VertexCount = 0;
    int32_t FaceCount = 0;
    std::vector<soft3d::TVec3> TexCoords;         // (u, v, 0) per vertex, texels
    std::vector<soft3d::TVec3> Vertices;          // file coordinates times the load scale, rounded
    std::vector<soft3d::TVec3> Normals;           // length at most 100
    std::vector<soft3d::TFaceIndices> Faces;      // vertex numbers from 1
    std::vector<soft3d::TVec3> Projected;         // screen x, screen y, depth: rewritten each frame
    std::vector<soft3d::TVec3> ProjectedNormals;  // (eu, ev, depth) in fill kinds 6 and 7
    int32_t Alpha = 0;
    int32_t Beta = 0;
    int32_t Gamma = 0;
    int32_t ScreenX = 0;
    int32_t ScreenY = 0;
    int32_t FillKind = 0;  // 0 none, 1 wire, 3 texture, 4 sprite texture, 6 multi-texture, 7 environment
    bool TwoSided = false;
    // The screen rectangle (inclusive) covered by the faces drawn in the last frame in which the
    // object was visible; Left > Right when none was.
    int32_t BoundsLeft = 65535;
    int32_t BoundsTop = 65535;
    int32_t BoundsRight = -65535;
    int32_t BoundsBottom = -65535;
    const uint16_t* Texture1 = nullptr;
    const uint16_t* Texture2 = nullptr;
    TFillEntry FillRoutine = TFillEntry::None;
    bool Visible = true;
    // The mesh was damaged (or the package had no mesh data): no vertices, no faces, nothing drawn.
    bool Damaged = false;

    // The bounds as a rectangle of a Width x Height screen (right and bottom exclusive), cut to it;
    // empty when nothing of the last frame lies on it. What erasing the object restores.
    TRect BoundsOnScreen(int32_t width, int32_t height) const;

    soft3d::TTextureBlock Texture1Block;
    soft3d::TTextureBlock Texture2Block;
};

// Where the scene's messages go, with the object's file they are about ("OBJS.VTR:BALL.3D" for an
// entry of a package); texts in Windows-1250, like the names they carry.
using TVN3DMessageSink = std::function<void(const std::string& text, const std::string& file)>;

class TVN3D {
public:
    // The frame buffer (the 2D engine's work buffer: 15 or 16 bits; other depths are not drawn
    // into) and the inclusive clip window the script engine passes: 0, Height - 1, 0, Width - 1.
    TVN3D(const SurfaceView& frameBuffer, int32_t clipTop, int32_t clipBottom, int32_t clipLeft, int32_t clipRight);
    ~TVN3D();
    TVN3D(const TVN3D&) = delete;
    TVN3D& operator=(const TVN3D&) = delete;

    // Loads one object and appends it to the scene; the record stays owned by the scene (and valid
    // until the scene is destroyed, Deactivate included). Package empty: the mesh and textures are
    // files; otherwise entries of that package. A mesh file or package that cannot be opened throws
    // FileOpenError ("Cannot open file NAME"); a mesh that is damaged, or a package without that
    // mesh entry, gives one message through the sink and an object that draws nothing. Missing
    // textures give none, and textured modes then draw from zero texels. Mapping and render modes
    // outside their ranges map as 2 (sphere) and 0 (nothing).
    TObject3DRec* AddObject(const std::string& package, const std::string& meshName, const std::string& texture1Name,
                            const std::string& texture2Name, bool convert555, int32_t mappingMode, int32_t renderMode,
                            int32_t screenX, int32_t screenY, double scaleX, double scaleY, double scaleZ,
                            bool twoSided);

    // Sizes the face lists for the objects added so far; with a z-buffer, faces are drawn nearest
    // first through the depth-buffered entries, without one farthest first.
    void Activate(bool useZBuffer);
    // Draws one frame of all visible objects into the frame buffer. Allocates nothing.
    void Render();
    // Frees the face lists and the z-buffer and empties the object list (the records stay).
    void Deactivate();

    // Messages of loading; by default a message box (and the debugger output).
    void SetMessageSink(TVN3DMessageSink sink) { messageSink_ = std::move(sink); }

    // Projection factor; "SET3DZOOM" and "ZOOM3D" change it.
    int32_t Zoom = 200;

    int32_t ObjectCount() const { return int32_t(objectList_.size()); }
    int32_t TotalFaces() const { return totalFaces_; }
    int32_t TotalVertices() const { return totalVertices_; }
    int32_t FaceListCount() const { return faceListCount_; }
    bool UseZBuffer() const { return useZBuffer_; }
    // Width x Height depth entries, or empty without a z-buffer.
    const std::vector<int16_t>& ZBuffer() const { return zBuffer_; }
    // The scene's filler (tests choose its span loops through it).
    TVNPolyFiller& Filler() { return filler_; }

private:
    struct SortEntry {
        int32_t Key;
        uint32_t Face;
    };

    void Transform(TObject3DRec& object) const;
    void ListFaces(TObject3DRec& object);
    void SortFaces();
    void Report(const std::string& text, const std::string& file) const;

    SurfaceView frame_;
    int32_t clipTop_, clipBottom_, clipLeft_, clipRight_;
    TVNPolyFiller filler_;
    TVN3DMessageSink messageSink_;

    std::vector<std::unique_ptr<TObject3DRec>> objects_;  // every record added, owned
    std::vector<TObject3DRec*> objectList_;               // the objects drawn
    int32_t totalFaces_ = 0;
    int32_t totalVertices_ = 0;

    std::vector<SortEntry> sortList_;
    std::vector<SortEntry> sortScratch_;
    std::vector<TVNFace> faceStore_;
    int32_t faceListCount_ = 0;
    bool useZBuffer_ = false;
    std::vector<int16_t> zBuffer_;
    soft3d::TTextureBlock zeroTexture_;
};

}  // namespace quarn
