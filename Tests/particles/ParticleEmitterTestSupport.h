#pragma once

// Shared by the emitter tests: an active scene with the agent "Sprayer" at a position, the emitter
// module's set holding its defaults, a sprite sheet and a properties resource in the object cache
// under names of the test's own, and the scene's particle manager stepped by the test.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "particles/ParticleBucketImpl.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleProperties.h"
#include "properties/PropertySet.h"
#include "render/ParticleSprite.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/AgentModules.h"
#include "support/ModulePropertySetsSupport.h"

namespace emittertest
{
class EmitterFixture : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        mDevice = std::make_unique<particletest::ScopedDeviceTraits>(particletest::kDirect3DLikeDevice);
        ParticleEmitter::WriteModuleDefaults(*ModuleSet(ModuleId::ParticleEmitter));
        mScene = mScenes.Make(scenetest::PerTestSceneName("emitter").c_str());
        mScene->mbActive = true;
        mAgent = scenetest::SceneHolder::AddAgentAt(mScene, "Sprayer", Vector3());
        ASSERT_NE(mAgent, nullptr);
        const std::string stem = scenetest::PerTestSceneName("emitter");
        auto* sprite = new ParticleSprite();
        sprite->mAnimations.Push({Symbol("spin"), 0, 4});
        sprite->mAnimations.Push({Symbol("blink"), 4, 2});
        mhSprite = Cache<ParticleSprite>(sprite, stem + ".sprite");
        auto* properties = new ParticleProperties();
        properties->mAnimations.AddDefault();
        mhProperties = Cache<ParticleProperties>(properties, stem + ".particle");
    }
    void TearDown() override
    {
        if (PropertySet* props = mAgent != nullptr ? mAgent->GetAgentProps() : nullptr)
            props->ClearKeys(false);
        mScenes = scenetest::SceneHolder();
        ObjCacheMgr::Get()->UnloadHandle(mhSprite);
        ObjCacheMgr::Get()->UnloadHandle(mhProperties);
        mhSprite = Handle<ParticleSprite>();
        mhProperties = Handle<ParticleProperties>();
        mDevice.reset();
        ModulePropertySetsTest::TearDown();
    }

    template <class T>
    static Handle<T> Cache(T* object, const std::string& name)
    {
        const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, object, GetMetaClassDescription<T>());
        return Handle<T>(address);
    }

    template <class T>
    void SetKey(const char* key, const T& value)
    {
        mAgent->GetAgentProps()->SetKeyValue(Symbol(key), value);
        mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    }

    // The module on the agent with both resources set (or without them), after the given keys.
    ParticleEmitter* MakeEmitter(bool withResources = true)
    {
        EXPECT_TRUE(AddModule(*mAgent->GetAgentProps(), ModuleId::ParticleEmitter));
        if (withResources)
        {
            mAgent->GetAgentProps()->SetKeyValue(Symbol("Emitter - Sprite"), mhSprite);
            mAgent->GetAgentProps()->SetKeyValue(Symbol("Emitter - Properties"), mhProperties);
        }
        SetupAllAgentModules(mAgent);
        return ParticleEmitter::FindForAgent(mAgent);
    }

    void Step(float dt) { mScene->GetParticleManager()->Update(dt); }

    // The emitter's bucket as the sprite layout (mask 0 on the fake device), or null.
    static ParticleBucketImpl<0>* SpriteBucket(const ParticleEmitter& emitter)
    {
        return dynamic_cast<ParticleBucketImpl<0>*>(emitter.mpBucket);
    }

    std::unique_ptr<particletest::ScopedDeviceTraits> mDevice;
    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Handle<ParticleSprite> mhSprite;
    Handle<ParticleProperties> mhProperties;
};
} // namespace emittertest
