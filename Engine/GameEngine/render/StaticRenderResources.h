#pragma once

// The renderer's static resources: what every frame may use without loading anything. A white and
// a black 1 x 1 texture (made in code and kept in the object cache), the lookup and noise textures
// of the game data (loaded on first use), toon ramp textures made on demand per cut-off value, the
// default font handle, the static geometry (colour streams, quads, box, spheres, cone grid, arrow,
// axis tripod, circle and disc), the quad and bevelled-rectangle index buffers and, where the
// device does not emulate uniform buffers, one uniform buffer holding the default contents of the
// static effect parameter blocks.
//
// Made on the game thread at render start (CreateStaticTextures) and released at render teardown
// (ReleaseStaticResourceHandles after the render thread has stopped, ReleaseStaticTextures after
// the frame heap has gone). Frames only read the members; the getters run on the game thread.

#include <cstdint>

#include "core/math/Color.h"
#include "core/object/Ptr.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXResource.h"
#include "render/QXGFXVertexState.h"
#include "render/StaticGeometryData.h"
#include "render/effects/EffectParameterTypes.h"

class QXTexture;
class QXTexture_DX11;
class Font;
class RenderFrameUpdateList;
struct DefaultTextureBinding;

// One static geometry slot: its vertex buffer (shared between the box slots), its 16-bit index
// buffer if it has one, its layout and the vertex state draws use it through (its attributes as the
// slot's vertices are laid out). Reference counted like every GPU object: the slot holds one
// reference.
class StaticGeometry : public QXGFXResource
{
public:
    Ptr<QXGFXBuffer> mpVertexBuffer;
    Ptr<QXGFXBuffer> mpIndexBuffer;
    Ptr<QXGFXVertexState> mpVertexState;
    StaticGeometryLayout mLayout;
};

// Lookup textures by their place among the locked handles.
enum StaticLookupTexture : uint32_t
{
    eStaticLookup_Random = 0,
    eStaticLookup_Tetrahedral = 1,
    eStaticLookup_SmaaArea = 2,
    eStaticLookup_SmaaSearch = 3,
    eStaticLookup_Noise0 = 4, // to noise 3 at 7
    kStaticLookupCount = 8,
};

// The resource names of the lookup textures, in the order above.
const char* GetStaticLookupTextureName(uint32_t lookup);

// Effect parameter types with a block in the static uniform buffer.
inline constexpr int32_t kStaticEffectParameterTypeCount = 30;

// What GetToonTexture asks of the frame's update list: generate the ramp of `bands` bands from
// `from` to `to` into `texture` on the render thread before the frame is drawn. The update list
// fills the slot when it exists; while it is empty the texture stays without texels.
using ToonRampRequestFn = void (*)(RenderFrameUpdateList* pList, QXTexture* pTexture, const Color& from,
                                   const Color& to, int32_t bands);
void SetToonRampRequestHandler(ToonRampRequestFn handler);

// Makes every member that is still empty (the tetrahedral tables first). False when a buffer or
// texture could not be made; what was made stays.
bool CreateStaticTextures();
// Unlocks and clears the locked handles and forgets the default font. Releasing an empty member
// does nothing.
void ReleaseStaticResourceHandles();
// Releases the geometry and buffer slots, deletes the toon textures and releases the handles.
void ReleaseStaticTextures();

// The white or black texture (reaching it through its handle marks it used in the current frame);
// null when its handle is empty or it cannot be had.
QXTexture* GetFallbackTexture();
QXTexture* GetStaticBlackTexture();
// Their texels on the device (white (1, 1, 1, 1), black (0, 0, 0, 0)); null before they are made.
QXTexture_DX11* GetFallbackDeviceTexture();
QXTexture_DX11* GetStaticBlackDeviceTexture();
// A lookup texture, loaded on first use; null when it cannot be loaded.
QXTexture* GetStaticLookupTexture(uint32_t lookup);
QXTexture* GetRandomLookupTexture();
QXTexture* GetTetrahedralLookupTexture();
QXTexture* GetSmaaAreaLookupTexture();
QXTexture* GetSmaaSearchLookupTexture();
// Binds the random (parameter type 82), SMAA area (80) and SMAA search (81) lookup textures into a
// post effect's default texture table (one entry per texture type, type 43 first) as plain
// textures, each only when the used-parameter mask holds its type and the texture can be had.
void BindPostEffectLookupTextures(DefaultTextureBinding* table, const EffectParameterMask& used);
// Noise 0, 1 or 2 for those indices, noise 3 for any other.
QXTexture* GetNoiseTexture(int32_t index);
// Cut-off 0: the white texture. Otherwise the toon texture of the cut-off, made (and its ramp
// requested from the update list) on first request.
QXTexture* GetToonTexture(RenderFrameUpdateList* pList, int32_t cutoff);
// Makes the default font's handle ("default.font"), holding a lock on its record so that the cache
// never evicts it (the previous default font's lock goes), and loads it at once. A font that does
// not load leaves no default font. Initialisation step 50 calls it.
void LoadDefaultFont();
// The stored default font; null until LoadDefaultFont has loaded one.
Font* GetDefaultFont();

// A geometry slot with its last-used frame raised to `frame`; null for an empty slot.
StaticGeometry* GetStaticGeometry(uint32_t slot, uint32_t frame);
QXGFXBuffer* GetStaticQuadIndexBuffer();
QXGFXBuffer* GetStaticBevelRectIndexBuffer();
QXGFXBuffer* GetStaticEffectParameterBuffer();
// The offset, in four-byte elements, of a type's block in the static effect parameter buffer.
uint32_t GetStaticEffectParameterOffset(int32_t type);
// The number of toon textures made so far.
uint32_t GetToonTextureCount();

// The 64 x 1 toon ramp (RGBA8, red first) of `bands` bands from `from` to `to`.
void ComputeToonRampTexels(uint8_t (&texels)[64 * 4], const Color& from, const Color& to, int32_t bands);
// The cut-off value a ramp of `bands` bands records: 1/bands + 1/256.
float ToonRampCutoff(int32_t bands);
// A colour packed to four bytes, red first, each channel clamped to 0..1 and scaled by 255.
void PackSolidColorTexel(uint8_t (&texel)[4], const Color& color);
