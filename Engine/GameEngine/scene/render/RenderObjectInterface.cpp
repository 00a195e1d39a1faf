#include "scene/render/RenderObjectInterface.h"

#include "core/memory/LinearHeap.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

namespace
{
// The id the next object takes; it starts at 1 and, after -1, goes on at 1 again.
int32_t sNextRenderObjectID = 1;

int32_t TakeRenderObjectID()
{
    const int32_t id = sNextRenderObjectID;
    sNextRenderObjectID = id == -1 ? 1 : static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

const Symbol kRuntimeVisibleKey("Runtime: Visible");

void DescribeRenderObjectInterface(MetaClassDescription* d)
{
    // Made only by its owners, never by the type system: no object functions.
    BeginDescription(d, "RenderObjectInterface", 0, static_cast<int32_t>(sizeof(RenderObjectInterface)), nullptr);
}
} // namespace

META_DESCRIPTION_GETTER(RenderObjectInterface, &DescribeRenderObjectInterface)

bool RenderViewChain::Add(LinearHeap& heap, RenderView* view)
{
    if (mpNewest == nullptr || mFillCount == RenderViewBlock::kViewCount)
    {
        void* memory = heap.Alloc(static_cast<int32_t>(sizeof(RenderViewBlock)), alignof(RenderViewBlock));
        if (memory == nullptr)
            return false;
        auto* block = new (memory) RenderViewBlock();
        block->mpNext = mpNewest;
        mpNewest = block;
        mFillCount = 0;
    }
    mpNewest->mpViews[mFillCount++] = view;
    return true;
}

int32_t RenderViewChain::GetCount() const
{
    int32_t count = 0;
    for (RenderViewBlock* block = mpNewest; block != nullptr; block = block->mpNext)
        count += block == mpNewest ? mFillCount : RenderViewBlock::kViewCount;
    return count;
}

RenderObjectInterface::RenderObjectInterface(Scene* pScene, uint32_t category, int32_t insertionMode)
    : mpScene(pScene), mRenderObjectID(TakeRenderObjectID()), mRenderCategory(category | kCategoryVisible)
{
    if (mpScene != nullptr)
        mpScene->AddRenderObject(this, insertionMode);
}

RenderObjectInterface::~RenderObjectInterface()
{
    ReleaseEnvironmentTile();
    if (mpScene != nullptr)
    {
        for (int32_t bit = 0; bit < kKindBitCount; ++bit)
            if (HasKindBit(bit))
                mpScene->CountRenderObjectKind(bit, false);
        mpScene->RemoveRenderObject(this);
    }
    mpEnvironmentTile = nullptr;
    mpScene = nullptr;
}

bool RenderObjectInterface::UsesMaterialOverride(const void*, const HandleBase&)
{
    return false;
}

bool RenderObjectInterface::PrepareFrame(RenderFrameContext&)
{
    return true;
}

void RenderObjectInterface::Cull(const RenderViewChain&, uint64_t*) {}

void RenderObjectInterface::UpdateSkeleton(RenderJobHandleList&, LinearHeap&, bool, bool) {}

void RenderObjectInterface::Render(const RenderViewChain&, uint64_t*, const RenderContext&) {}

MetaClassDescription* RenderObjectInterface::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<RenderObjectInterface>();
}

void RenderObjectInterface::SetCategoryFlag(uint32_t flags, bool on)
{
    if (on)
        mRenderCategory |= flags;
    else
        mRenderCategory &= ~flags;
}

void RenderObjectInterface::SetKindBit(int32_t bit, bool on)
{
    if (bit < 0 || bit >= kKindBitCount || HasKindBit(bit) == on)
        return;
    if (mpScene != nullptr)
        mpScene->CountRenderObjectKind(bit, on);
    if (on)
        mKindBits |= 1u << bit;
    else
        mKindBits &= ~(1u << bit);
}

RenderObject_Mesh* RenderObjectInterface::GetMesh()
{
    if (!HasCategory(kCategoryMesh))
        return nullptr;
    // The mesh class lives above the scene and does not start at its interface: the object itself
    // says where it starts.
    return static_cast<RenderObject_Mesh*>(GetObjectPointer());
}

void RenderObjectInterface::SetEnvironmentTile(EnvironmentTile* pTile)
{
    if (pTile == mpEnvironmentTile)
        return;
    MarkChanged(2);
    ReleaseEnvironmentTile();
    mpEnvironmentTile = pTile;
    if (pTile == nullptr)
    {
        mRenderCategoryMask = 0xFFFFFFFFu;
        return;
    }
    PropertySet* props = pTile->mpAgent != nullptr ? pTile->mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    if (FunctionBase* delegate =
            NewMethodDelegate<RenderObjectInterface>(this, &RenderObjectInterface::SetVisibleFromKey))
        props->AddKeyCallback(kRuntimeVisibleKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void RenderObjectInterface::ReleaseEnvironmentTile()
{
    if (mpEnvironmentTile == nullptr)
        return;
    if (mpEnvironmentTile->mpAgent != nullptr)
        if (PropertySet* props = mpEnvironmentTile->mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpEnvironmentTile = nullptr;
}

void RenderObjectInterface::SetNextRenderObjectID(int32_t id)
{
    sNextRenderObjectID = id;
}

void RenderObjectBase_PerView::Render(const RenderViewChain& views, uint64_t*, const RenderContext&)
{
    views.ForEach([this](RenderView& view) { RenderForView(view); });
    mRenderDirty = 0;
}
