#pragma once

// The quads of one page of a markup text object, built once when the page or its settings change:
// the page's lines walked in order, every inline box emitting its glyph, image and shadow quads into
// a quad batch pair, in chunks whose quads all fit the shared static index buffer of 16,384 quads
// with 16-bit indices. A group holds the page's chunks, the twelve vertices of the bevelled
// background and the page's extents. The draw plan says which quads of each batch a partial reveal
// shows. A build keeps the vertices on the CPU (scripts measure texts outside any frame); the first
// draw after it writes them into the chunk's and the background's vertex states (Text2Draw.cpp),
// which every later frame draws from unchanged.

#include "core/math/Vector2.h"
#include "core/object/Ptr.h"
#include "render/QXGFXVertexState.h"
#include "text/TextQuadBatch.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class QXTexture;
class RenderFrameUpdateList;
class Text2Layout;
struct DrawParameters;
struct RenderView;
struct TextDrawParams;

// Characters a chunk takes whole lines up to; a line alone may pass it.
inline constexpr int32_t kText2ChunkChars = 5451;
// Quads of the static glyph index buffer every chunk draws with.
inline constexpr int32_t kText2IndexBufferQuads = 16384;

// Bits of the text object's flag word the geometry reads.
namespace Text2GeometryFlags
{
inline constexpr uint32_t kLeft = 0x1;
inline constexpr uint32_t kCentre = 0x2;
inline constexpr uint32_t kRight = 0x4;
inline constexpr uint32_t kTop = 0x8;
inline constexpr uint32_t kMiddle = 0x10;
inline constexpr uint32_t kBottom = 0x20;
inline constexpr uint32_t kBackground = 0x80;
} // namespace Text2GeometryFlags

// One chunk: its characters' quads as 24-byte vertices, shadow layer first, with the draw batches
// of each layer and, per character of the chunk, the texture its quad of each layer samples.
class TextGeometry
{
public:
    // Told when a texture the chunk draws with is released: the text object rebuilds its geometry.
    class IDeletedCallback
    {
    public:
        virtual ~IDeletedCallback() = default;
        virtual void OnGeometryTextureReleased() = 0;
    };

    explicit TextGeometry(int32_t charCount, IDeletedCallback* deletedCallback = nullptr);
    // Stops watching the textures still watched.
    ~TextGeometry();
    TextGeometry(const TextGeometry&) = delete;
    TextGeometry& operator=(const TextGeometry&) = delete;

    // Sizes the texture tables to `count` empty entries and makes the pair on them, the first time.
    TextQuadBatchPair& GetQuadBatches(int32_t count);
    // Writes the pair's vertices and batches, collects its fonts, watches the release of every
    // texture its batches use, and drops the pair.
    void Finalize();
    // Tells the callback, and stops watching that texture.
    void OnTextureReleased(QXTexture* texture);
    // The chunk's share of the reveal, params.mFirstChar up to mLastChar, in the view's pass of
    // params.mPass: one draw per batch showing any of it, numbered on from `order`. The camera's
    // parameters come from `viewParameters`. Writes the vertices first when a build left them
    // pending. Nothing without the pass, a program or vertices.
    void Draw(RenderView& view, const TextDrawParams& params, const DrawParameters& viewParameters, int32_t& order);

    int32_t mCharCount = 0;
    int32_t mVertexCount = 0; // 4 per character until finalized, then the pair's count
    int32_t mVerticesWritten = 0;
    std::unique_ptr<TextQuadBatchPair> mpQuadBatches;
    std::vector<TextVertex> mVertices;
    TextFontList mFonts;
    std::vector<TextDrawBatch> mBatches;
    std::vector<TextDrawBatch> mShadowBatches;
    std::vector<QXTexture*> mTextureByChar;
    std::vector<QXTexture*> mShadowTextureByChar;
    IDeletedCallback* mpDeletedCallback = nullptr; // not owned
    std::vector<QXTexture*> mWatchedTextures;      // sorted, each once; null batches watch nothing
    // The vertices on the GPU with the shared glyph quad index buffer; made at the first draw.
    Ptr<QXGFXVertexState> mpVertexState;
    bool mbUploadPending = false; // mVertices not yet in the vertex state
};

// The background shape's vertices, position only (8 bytes each).
struct TextBackgroundVertex
{
    float mX;
    float mY;
};

// The 14 triangles over the 12 background vertices.
extern const uint16_t kText2BackgroundIndices[42];

class TextGeometryGroup
{
public:
    TextGeometryGroup(float minWidth, float minHeight, float extrudeX, float extrudeY, uint32_t flags);
    // The chunks go from the last to the first.
    ~TextGeometryGroup();
    TextGeometryGroup(const TextGeometryGroup&) = delete;
    TextGeometryGroup& operator=(const TextGeometryGroup&) = delete;

    void AddGeometry(std::unique_ptr<TextGeometry> geometry);
    // The extents become the rectangle; with the background bit the rectangle grows to the minimum
    // size by the alignment, the 12 vertices are written and the extents take in the margins.
    void FinalizeBackground(float left, float right, float bottom, float top);
    // The background (with the background bit), then every chunk's share of the reveal range, in
    // the view's pass of params.mPass, placed by params and seen through `camera`.
    void Draw(RenderView& view, Camera& camera, const TextDrawParams& params);

    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    float mExtrudeX = 0.0f;
    float mExtrudeY = 0.0f;
    uint32_t mFlags = 0;
    bool mbHasBackground = false;
    TextBackgroundVertex mBackground[12] = {};
    std::vector<std::unique_ptr<TextGeometry>> mGeometries;
    Vector2 mExtentsMin;
    Vector2 mExtentsMax;
    // The 12 background vertices on the GPU with the shared bevelled-rectangle index buffer.
    Ptr<QXGFXVertexState> mpBackgroundVertexState;
    bool mbBackgroundUploadPending = false;
};

struct Text2GeometrySettings
{
    int32_t mPage = 0; // a page the layout lacks builds the background alone
    uint32_t mFlags = 0;
    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    float mExtrudeX = 0.0f;
    float mExtrudeY = 0.0f;
    bool mbLeadingFix = false; // "Text Leading Fix"
};

// The group of the layout's page (the layout rebuilt first when invalid). Extents always hold the
// origin. A line whose quads would pass the index buffer is split between chunks at its boxes,
// a text box longer than a chunk allows into runs of its characters. Every chunk tells
// `deletedCallback` (when given) of a released texture.
std::unique_ptr<TextGeometryGroup> BuildGeometry(Text2Layout& layout, const Text2GeometrySettings& settings,
                                                 TextGeometry::IDeletedCallback* deletedCallback = nullptr);

// One draw of a chunk: a batch's first `mQuadCount` quads, from index `mFirstIndex` of the chunk's
// index range. A null texture draws with the fallback texture.
struct TextGeometryDraw
{
    bool mbShadow = false;
    bool mbDistanceField = false;
    QXTexture* mpTexture = nullptr;
    uint32_t mFirstIndex = 0;
    int32_t mQuadCount = 0;
};

// The draws that show the chunk's first `visible` characters: the shadow layer, then the main one,
// each batch drawing as many quads as the first `visible` characters have in its texture.
std::vector<TextGeometryDraw> PlanTextGeometryDraws(const TextGeometry& geometry, int32_t visible);

// The characters of the reveal range [first, last) each chunk shows, in chunk order.
std::vector<int32_t> SplitTextReveal(const TextGeometryGroup& group, int32_t first, int32_t last);
