#include "scene/render/RenderObject_HLSMovie.h"

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/LightProjection.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/DebugDraw.h"
#include "render/frame/RenderGraphRecords.h"
#include "render/frame/ViewUniformBlocks.h"
#include "render/states/RenderStateBlock.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/render/CameraViewFill.h"
#include "scene/render/HLSPlaybackRecord.h"

#include <cstring>
#include <new>

namespace
{
const Symbol kMovieVisibleKey("Runtime: Visible");
const Symbol kMovieSourceKey("HLS - Source");
const Symbol kMovieWidthKey("HLS - Width");
const Symbol kMovieHeightKey("HLS - Height");
const Symbol kMoviePauseKey("HLS - Pause");
const Symbol kMovieVolumeKey("HLS - Volume");

constexpr int32_t kMovieCameraBlockType = 0;
constexpr int32_t kMovieObjectBlockType = 3;
constexpr int32_t kMovieLightProjectionBlockType = 12;
constexpr uint32_t kMovieLightProjectionBlockFloats = 28;
constexpr int32_t kMovieLumaTextureType = 52;
constexpr int32_t kMovieChromaTextureType = 53;

void SetupHLSMovieModule(Agent* agent)
{
    AttachHLSMovie(agent, GetModulePropertyHandle(ModuleId::Hls));
}

void DescribeHLSMovie(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    // Made only by its module (no default object); its node's object data deletes it through here.
    BeginDescription<RenderObject_HLSMovie>(d, "RenderObject_HLSMovie");
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_RenderObjectInterface", 0, &GetMetaClassDescription<RenderObjectInterface>,
                       MetaMemberDescription::eFlag_BaseClass},
                  });
}

template <class T>
void BindMovieKey(PropertySet& props, const Symbol& key, RenderObject_HLSMovie* movie,
                  void (RenderObject_HLSMovie::*method)(const T&))
{
    if (FunctionBase* delegate = NewMethodDelegate<RenderObject_HLSMovie>(movie, method))
        props.AddKeyCallback(key, delegate);
}

// The camera block of the quad: the view's camera, over the pass's viewport and size.
void FillMovieCamera(float* block, const RenderView& view, const RenderPass& pass)
{
    CameraViewValues values;
    if (const CameraViewValues* camera = view.mParams.mpCamera)
    {
        if (camera->mpSourceCamera != nullptr)
            FillViewTransforms(values, *camera->mpSourceCamera, false);
        else
            values = *camera;
    }
    values.mViewport = pass.mViewport;
    values.mTargetWidth = pass.mWidth;
    values.mTargetHeight = pass.mHeight;
    FillBufferCamera(block, values);
}

void FillMovieLightProjection(float* block)
{
    LightConeRecord record;
    SetupDefaultLightProjection(record, Vector4(1.0f, 1.0f, 1.0f, 1.0f), Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    static_assert(sizeof(record) <= kMovieLightProjectionBlockFloats * sizeof(float), "the record fits the block");
    std::memset(block, 0, kMovieLightProjectionBlockFloats * sizeof(float));
    std::memcpy(block, &record, sizeof(record));
}
} // namespace

META_DESCRIPTION_GETTER(RenderObject_HLSMovie, &DescribeHLSMovie)

RenderObject_HLSMovie::RenderObject_HLSMovie(Agent* pAgent, HLSPlaybackRecord* pRecord)
    : RenderObjectBase_PerView(pAgent != nullptr ? pAgent->GetScene() : nullptr, kCategoryMovie),
      mpPlaybackRecord(pRecord)
{
    mpAgent = pAgent;
    if (pAgent == nullptr)
        return;
    mName = pAgent->GetNameSymbol();
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    BindMovieKey<bool>(*props, kMovieVisibleKey, this, &RenderObject_HLSMovie::SetVisible);
    BindMovieKey<String>(*props, kMovieSourceKey, this, &RenderObject_HLSMovie::SetSource);
    BindMovieKey<float>(*props, kMovieWidthKey, this, &RenderObject_HLSMovie::SetWidth);
    BindMovieKey<float>(*props, kMovieHeightKey, this, &RenderObject_HLSMovie::SetHeight);
    BindMovieKey<bool>(*props, kMoviePauseKey, this, &RenderObject_HLSMovie::SetPaused);
    BindMovieKey<float>(*props, kMovieVolumeKey, this, &RenderObject_HLSMovie::SetVolume);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

RenderObject_HLSMovie::~RenderObject_HLSMovie()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    DeleteHLSPlaybackRecord(mpPlaybackRecord);
    mpPlaybackRecord = nullptr;
    mpAgent = nullptr;
}

MetaClassDescription* RenderObject_HLSMovie::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<RenderObject_HLSMovie>();
}

void RenderObject_HLSMovie::SetVisible(const bool& visible)
{
    SetCategoryFlag(kCategoryVisible, visible);
}

void RenderObject_HLSMovie::SetSource(const String& source)
{
    if (source != mSource)
        mSource = source;
}

void RenderObject_HLSMovie::SetWidth(const float& width)
{
    mWidth = width;
}

void RenderObject_HLSMovie::SetHeight(const float& height)
{
    mHeight = height;
}

void RenderObject_HLSMovie::SetPaused(const bool& paused)
{
    if (paused == mbPaused)
        return;
    mbPaused = paused;
    if (mpPlaybackRecord == nullptr || mpPlaybackRecord->mbPausedByKey == paused)
        return;
    mpPlaybackRecord->mbPausedByKey = paused;
    mpPlaybackRecord->mPauseCount += paused ? 1 : -1;
}

void RenderObject_HLSMovie::SetVolume(const float& volume)
{
    if (volume != mVolume)
        mVolume = volume;
}

void RenderObject_HLSMovie::RenderForView(RenderView& view)
{
    // Only the scene's own camera views draw the movie; shadow and other sub-views never do.
    if (view.mParams.mViewKind != 0 || !mpAgent || mpPlaybackRecord == nullptr || !view.HasPassType(kPassType))
        return;
    RenderPass* pass = view.GetPass(kPassType);
    if (pass == nullptr || pass->mpHeap == nullptr)
        return;
    RenderFrameUpdateList* updates = view.mpSceneRecord != nullptr && view.mpSceneRecord->mpGraph != nullptr
                                         ? view.mpSceneRecord->mpGraph->GetUpdateList()
                                         : nullptr;
    QXEffectProgram* program =
        QXEffectCache::GetProgram(updates, static_cast<int32_t>(view.mFrameNumber), kEffectType, 0, 0, -1);
    if (program == nullptr || updates == nullptr)
        return;

    DrawCall draw;
    draw.mpProgramSet = program;
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthWrite, 1);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthFunc, 3);
    QXRenderStateBlock::SetField(draw.mRenderState, eRSField_DepthTest, 1);
    if (!SetDrawCentredQuad(draw, view.mFrameNumber))
        return;
    DrawCall* added = pass->AddDraw(draw);
    if (added == nullptr)
        return;

    // The pass's own parameters first: the quad's group, added after them, is the newer one.
    added->mParameters.Merge(*pass->mpHeap, pass->mParameters);
    EffectParameterMask mask;
    mask.Set(kMovieCameraBlockType);
    mask.Set(kMovieObjectBlockType);
    mask.Set(kMovieLightProjectionBlockType);
    mask.Set(kMovieLumaTextureType);
    mask.Set(kMovieChromaTextureType);
    void* blocks[kEffectUniformBufferTypeCount] = {};
    EffectParameterGroup* group = AllocEffectParameterGroup(added->mParameters, *updates, blocks, mask);
    if (group == nullptr)
    {
        // Take it back off the pass: a draw without its blocks would draw with other values.
        pass->mRecords.mpDraws = added->mpNext;
        --pass->mRecords.mDrawCount;
        return;
    }
    if (blocks[kMovieCameraBlockType] != nullptr)
        FillMovieCamera(static_cast<float*>(blocks[kMovieCameraBlockType]), view, *pass);
    if (blocks[kMovieObjectBlockType] != nullptr)
    {
        const Transform& transform = mpAgent->GetWorldTransform();
        Matrix4 world;
        world.FromScaleRotationTranslation(Vector3(mWidth, mHeight, 1.0f), transform.mRot, transform.mTrans);
        FillBufferObject(static_cast<float*>(blocks[kMovieObjectBlockType]), world, ObjectRenderValues{});
    }
    if (blocks[kMovieLightProjectionBlockType] != nullptr)
        FillMovieLightProjection(static_cast<float*>(blocks[kMovieLightProjectionBlockType]));
    // No decoder streams into the planes: they bind what the default table holds for them.
    const DefaultTextureBinding defaults[kDefaultTextureTableSize] = {};
    group->SetDefaultTextures(defaults);
}

RenderObject_HLSMovie* GetAgentHLSMovie(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<RenderObject_HLSMovie>(Symbol()) : nullptr;
}

bool RegisterHLSMovieModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(kMovieSourceKey, String());
    module.SetKeyValue(kMovieWidthKey, 1.0f);
    module.SetKeyValue(kMovieHeightKey, 1.0f);
    module.SetKeyValue(kMoviePauseKey, false);
    module.SetKeyValue(kMovieVolumeKey, 1.0f);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Hls).mpFileName), module);
}

RenderObject_HLSMovie* AttachHLSMovie(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    HLSPlaybackRecord* record = NewHLSPlaybackRecord();
    if (record == nullptr)
        return nullptr;
    auto* movie = new (std::nothrow) RenderObject_HLSMovie(pAgent, record);
    if (movie == nullptr)
    {
        DeleteHLSPlaybackRecord(record);
        return nullptr;
    }
    if (!node->AddObjData(Symbol(), movie))
    {
        delete movie;
        return nullptr;
    }
    return movie;
}

bool InstallHLSMovieModule()
{
    SetAgentModuleSetup(ModuleId::Hls, &SetupHLSMovieModule);
    return true;
}

void RemoveHLSMovieModule()
{
    SetAgentModuleSetup(ModuleId::Hls, nullptr);
}
