#pragma once

// The common base of everything a scene draws: membership in its scene's render-object list, a
// category word the frame selects objects by, a render-dirty word telling the object what changed
// since it last drew, and the fixed operations the frame build calls on it each frame (prepare,
// skeleton jobs before and after culling, cull, render). RenderObjectBase_PerView turns the frame's
// render call into one call per view.
//
// Main thread only: objects are made and destroyed with their agent modules, and the frame build
// calls the operations while it builds a frame. UpdateSkeleton is the only one that starts work on
// other threads, through jobs whose handles it hands back.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class EnvironmentTile;
class HandleBase;
class LinearHeap;
class RenderJobHandleList;
class RenderObject_Mesh;
class Scene;
struct RenderContext;
struct RenderFrameContext;
struct RenderView;
struct ShadowCasterQuery;

// A list of views on the frame heap: blocks of four view references, the newest block first, each
// pointing at the next older (full) one. An empty list has no block.
struct RenderViewBlock
{
    static constexpr int32_t kViewCount = 4;
    RenderView* mpViews[kViewCount] = {};
    RenderViewBlock* mpNext = nullptr;
};

struct RenderViewChain
{
    RenderViewBlock* mpNewest = nullptr;
    int32_t mFillCount = 0; // views in the newest block (0..4)

    // Appends a view, taking a new block from the heap when the newest is full; false without memory.
    bool Add(LinearHeap& heap, RenderView* view);
    void Clear()
    {
        mpNewest = nullptr;
        mFillCount = 0;
    }
    bool IsEmpty() const { return mpNewest == nullptr; }
    int32_t GetCount() const;
    // Each view, newest block first and in block order.
    template <class Function>
    void ForEach(Function&& function) const
    {
        for (RenderViewBlock* block = mpNewest; block != nullptr; block = block->mpNext)
        {
            const int32_t count = block == mpNewest ? mFillCount : RenderViewBlock::kViewCount;
            for (int32_t i = 0; i < count; ++i)
                function(*block->mpViews[i]);
        }
    }
};

class RenderObjectInterface : public ListNode<RenderObjectInterface>
{
public:
    // The category value of each concrete class (low bits of the category word).
    static constexpr uint32_t kCategoryMesh = 0x1;
    static constexpr uint32_t kCategoryText = 0x2;
    static constexpr uint32_t kCategoryParticles = 0x4;
    static constexpr uint32_t kCategoryMovie = 0x8;
    // Category flags, always tested through the category mask.
    static constexpr uint32_t kCategoryVisible = 0x10000;
    static constexpr uint32_t kCategoryStatic = 0x20000;
    static constexpr uint32_t kCategoryDeformable = 0x40000;
    // Every render-dirty bit: what a new object starts with.
    static constexpr uint32_t kRenderDirtyAll = 0x1FF;
    static constexpr int32_t kKindBitCount = 2;

    // Takes the next unique id and, with a scene, enters the scene's list by the insertion mode
    // (0 appended, 1 before the scene's insertion mark, 2 at the head).
    explicit RenderObjectInterface(Scene* pScene = nullptr, uint32_t category = 0, int32_t insertionMode = 0);
    // Lets go of the environment tile, uncounts the kind bits and leaves the scene's list.
    virtual ~RenderObjectInterface();
    RenderObjectInterface(const RenderObjectInterface&) = delete;
    RenderObjectInterface& operator=(const RenderObjectInterface&) = delete;

    // ---- operations the frame build calls, in this order of slots -------------------------------
    // Whether the object draws the material instance with the handle as its override.
    virtual bool UsesMaterialOverride(const void* pMaterialInstance, const HandleBase& hMaterial);
    // Kept so that the later operations keep their places; nothing gives it behaviour.
    virtual void ReservedOperation() {}
    // Drops prepared draw state: the next frame prepares again.
    virtual void InvalidatePreparation() {}
    // Once per frame before views exist: bring resources and derived data up to date.
    virtual bool PrepareFrame(RenderFrameContext& context);
    // For each view of the list that culls, in list order: bit i of the mask set when the object is
    // visible in the i-th such view.
    virtual void Cull(const RenderViewChain& views, uint64_t* pVisibility);
    // Starts skeletal work, adding the handles of started jobs to the list; once before culling
    // (second pass false) and once after.
    virtual void UpdateSkeleton(RenderJobHandleList& jobs, LinearHeap& heap, bool secondPass, bool hasViews);
    // Emits the object's draw work for the listed views.
    virtual void Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context);
    virtual MetaClassDescription* GetMetaClassDescription() const;
    // The concrete object (an object whose interface is a base at a non-zero position answers its
    // own start).
    virtual void* GetObjectPointer() { return this; }
    // Once per frame with shadows, by the light environment's step: a mesh prepares itself for the
    // frame's shadows and fills the query (ShadowFrameRecords.h); false for an object that is no
    // shadow caster (the default).
    virtual bool PrepareShadowCaster(ShadowCasterQuery&) { return false; }

    // ---- state ----------------------------------------------------------------------------------
    void SetRenderLayer(int32_t layer) { mRenderLayer = layer; }
    // ORs the flags into the dirty word, then counts the change level (0 bits only, 1 a change,
    // 2 a structural change). Inline: every key setter of a render object ends here.
    void SetRenderDirty(uint32_t flags, int32_t level)
    {
        mRenderDirty |= flags;
        MarkChanged(level);
    }
    void MarkChanged(int32_t level)
    {
        mChangeCount += level >= 1;
        mStructuralChangeCount += level >= 2;
    }
    void ClearRenderDirty(uint32_t flags) { mRenderDirty &= ~flags; }
    void ClearRenderFlags() { mRenderDirty = 0; }
    void SetCategoryFlag(uint32_t flags, bool on);
    // Whether every bit of `bits` is in the category word as the mask lets it through.
    bool HasCategory(uint32_t bits) const { return (mRenderCategory & mRenderCategoryMask & bits) == bits; }
    // Counts the bit in the scene when it changes, then stores it.
    void SetKindBit(int32_t bit, bool on);
    bool HasKindBit(int32_t bit) const { return (mKindBits >> bit & 1u) != 0; }
    // The mesh this interface belongs to, or null for every other object.
    RenderObject_Mesh* GetMesh();

    // Binds the tile's "Runtime: Visible" to the visible flag (firing it once); without a tile the
    // category mask opens fully again.
    void SetEnvironmentTile(EnvironmentTile* pTile);
    void ReleaseEnvironmentTile();
    // Sets or clears the visible flag (the tile's "Runtime: Visible" key callback).
    void SetVisibleFromKey(const bool& visible) { SetCategoryFlag(kCategoryVisible, visible); }

    // The value the next object's id takes (tests of the wrap); 0 never comes back after a wrap.
    static void SetNextRenderObjectID(int32_t id);

    Scene* mpScene = nullptr; // scenes are not counted: this keeps nothing alive
    EnvironmentTile* mpEnvironmentTile = nullptr;
    Symbol mName; // the owning agent's name, which views may exclude
    int32_t mRenderObjectID = 0;
    int32_t mRenderLayer = 0;
    uint32_t mKindBits = 0;
    uint32_t mRenderDirty = kRenderDirtyAll;
    uint32_t mRenderCategory = kCategoryVisible;
    uint32_t mRenderCategoryMask = 0xFFFFFFFFu;
    int32_t mStructuralChangeCount = 0;
    int32_t mChangeCount = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObjectInterface>)
{
    return "RenderObjectInterface";
}
template <>
MetaClassDescription* GetMetaClassDescription<RenderObjectInterface>();

// Meshes are not counted by those who hold them (their light groups' role sets): a mesh leaves
// them itself on teardown.
inline void PtrModifyRefCount(RenderObject_Mesh*, int) {}

// An object that draws itself once per view.
class RenderObjectBase_PerView : public RenderObjectInterface
{
public:
    RenderObjectBase_PerView(Scene* pScene, uint32_t category) : RenderObjectInterface(pScene, category, 0) {}

    // Each view of the list, newest block first, to RenderForView; then the dirty word is cleared.
    void Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context) override;
    virtual void RenderForView(RenderView& view) = 0;
};
