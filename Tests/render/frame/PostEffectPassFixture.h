#pragma once

// Post-effect passes built by hand into a frame graph over the recording device: the effect cache
// answers every program from its program provider (each post-effect type reading all eight of its
// inputs, compute types with 16 x 16 groups), the post-effect table is built for level 0, the
// renderer's preferences are bound to a set of the test's own, and the view's scene settings come
// from the test through the reader slot.

#include "FrameGraphFixture.h"

#include "meta/EnumWrapperTables.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/config/PostEffectTable.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/frame/PostEffectPasses.h"
#include "render/frame/PostEffectSceneSettings.h"

#include <functional>
#include <vector>

class PostEffectPassFixture : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        BuildRenderTechniqueTables();
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        InstallProvider();
        BuildPostEffectTable(0);

        mPrefsHandle = mPrefs.GetHandle();
        sPrefs = &mPrefsHandle;
        SetGlobalPrefsGetter([] { return *sPrefs; });
        GlobalPrefsObjectBase::ReadAll();

        sSettings = PostEffectSceneSettings{};
        GetPostEffectSceneHooks().readSettings.Set([](Scene&, PostEffectSceneSettings& out) { out = sSettings; });

        // A scene record standing for a scene: the builders hand its scene only to the reader slot.
        mpRecord = mGraph.AddEmptySceneRecord();
        mpRecord->mpScene = reinterpret_cast<Scene*>(&mSceneStandIn);
        mpView = AddView("Main");
    }

    void TearDown() override
    {
        GetPostEffectSceneHooks().readSettings.Set(nullptr);
        SetPref("Use Legacy DOF", true);
        SetPref("Render - DOF Quality", EnumDOFQualityLevel{{}, 1});
        SetPref("Render - Bokeh Quality", EnumBokehQualityLevel{{}, 2});
        GlobalPrefsObjectBase::ReleaseAll(true);
        SetGlobalPrefsGetter(nullptr);
        sPrefs = nullptr;
        SetEffectProgramProvider(nullptr);
        QXEffectCache::Destroy();
        FrameGraphFixture::TearDown();
    }

    // The provider with every row as below, after the test's changes.
    void InstallProvider(const std::function<void(EffectProgramProvider&)>& change = {})
    {
        EffectProgramProvider provider;
        for (EffectProgramStub& stub : provider.mTypes)
        {
            for (int32_t input = 0; input < kPostEffectInputOverrideCount; ++input)
                stub.mParameterMask.Set(static_cast<uint32_t>(kPostEffectInputParameter + input));
            stub.mGroupSize[0] = 16;
            stub.mGroupSize[1] = 16;
        }
        if (change)
            change(provider);
        SetEffectProgramProvider(&provider);
    }

    template <class T>
    void SetPref(const char* key, const T& value)
    {
        mPrefs.SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

    // A scene pass of the view drawing into the targets, so that they count as written this frame.
    void WriteTargets(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
        {
            RenderPassParams params(5);
            params.mTargets.mColor[0].mID = id;
            RenderPass* pass = mpView->AddPass(params, mTargets);
            ASSERT_NE(pass, nullptr);
            pass->SetName("Scene writes %d", id);
        }
    }

    static std::vector<RenderPass*> PassesOf(const RenderView& view)
    {
        std::vector<RenderPass*> passes;
        for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_Pass)
                passes.push_back(static_cast<RenderPass*>(entry));
        return passes;
    }

    static std::vector<RenderView*> SubViewsOf(const RenderView& view)
    {
        std::vector<RenderView*> views;
        for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
                views.push_back(static_cast<RenderSubViewLink*>(entry)->mpView);
        return views;
    }

    static inline PostEffectSceneSettings sSettings;
    static inline Handle<PropertySet>* sPrefs = nullptr;
    PropertySet mPrefs;
    Handle<PropertySet> mPrefsHandle;
    int mSceneStandIn = 0;
    RenderView* mpView = nullptr;
};
