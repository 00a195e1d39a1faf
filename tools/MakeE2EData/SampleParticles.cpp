// The sample game's particles: the emitter E2EEmitter sends opaque red sprites of the cursor's white
// image straight up from (-2, -1, 0), 20 a second at a unit a second, each living 4 s; the kill plane
// E2EKillPlane, 1.5 units above it, faces down, so every particle dies crossing it (after 1.5 s) long
// before its life ends: the emitter always has fewer particles alive than it has spawned. Both stand
// left of the road's agents, in front of the camera E2ECam (10 units behind the scene at z = -10).

#include "SampleParticles.h"

#include "address/ResourceConcreteLocation.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "meta/MetaOperations.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleAffectorEnumKeys.h"
#include "particles/ParticleAffectorSettings.h"
#include "particles/ParticleEmitterModule.h"
#include "particles/ParticleProperties.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "render/ParticleSprite.h"
#include "render/QXTexture.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/agent/LocationInfo.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

#include <cmath>

namespace
{
constexpr const char* kEmitterModuleFile = "module_particleemitter.prop";
constexpr const char* kAffectorModuleFile = "module_particleaffector.prop";
constexpr const char* kSparkSpriteFile = "e2e_spark.sprite";
constexpr const char* kSparkPropertiesFile = "e2e_spark.particle";
// The emitter's particles and the plane meet in this particle group.
constexpr const char* kSparkGroup = "e2e_sparks";
constexpr const char* kSparkEmitterClass = "e2e_spark_emitter.prop";
constexpr const char* kKillPlaneClass = "e2e_kill_plane.prop";
constexpr float kSparkSize = 0.25f;

template <class T>
bool WriteSampleParticleResource(const Ptr<ResourceConcreteLocation>& location, const char* name, T& object)
{
    Ptr<DataStream> stream = location->Create(String(name), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written = MetaSerializeObject(&meta, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
    return meta.Close() > 0 && written;
}

void PlaceSampleParticleAgent(PropertySet& props, const Quaternion& rotation, const Vector3& position)
{
    LocationInfo location;
    location.mInitialLocalTransform = Transform(rotation, position);
    props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
}
} // namespace

// The agents' keys live in class sets of their own over the modules' files, so that the scene
// itself stores only their names and places: layers below the particles' read it all the same.
bool WriteSampleParticleClasses(const Ptr<ResourceConcreteLocation>& location, SampleClassSaver save)
{
    PropertySet spark;
    if (!spark.AddParent(GetOrCreateCachePropertySet(Symbol(kEmitterModuleFile)), false, true, false, false))
        return false;
    spark.SetKeyValue(Symbol("Emitter - Sprite"), Handle<ParticleSprite>::HandleFromName(Symbol(kSparkSpriteFile)));
    spark.SetKeyValue(Symbol("Emitter - Properties"),
                      Handle<ParticleProperties>::HandleFromName(Symbol(kSparkPropertiesFile)));
    spark.SetKeyValue(Symbol("Emitter - Particle Group"), Symbol(kSparkGroup));
    spark.SetKeyValue(Symbol("Emitter - Spawn Rate"), 20.0f);
    spark.SetKeyValue(Symbol("Emitter - Max Particles"), 100);
    spark.SetKeyValue(Symbol("Emitter - Direction"), Vector3(0.0f, 1.0f, 0.0f));
    spark.SetKeyValue(Symbol("Emitter - PP Speed Min"), 1.0f);
    spark.SetKeyValue(Symbol("Emitter - PP Speed Max"), 1.0f);
    spark.SetKeyValue(Symbol("Emitter - PP Life Min"), 4.0f);
    spark.SetKeyValue(Symbol("Emitter - PP Life Max"), 4.0f);
    spark.SetKeyValue(Symbol("Emitter - PP Size Min"), kSparkSize);
    spark.SetKeyValue(Symbol("Emitter - PP Size Max"), kSparkSize);
    spark.SetKeyValue(Symbol("Emitter - Color 1"), Color(1.0f, 0.0f, 0.0f, 1.0f));
    spark.SetKeyValue(Symbol("Emitter - Color 2"), Color(1.0f, 0.0f, 0.0f, 1.0f));

    PropertySet kill;
    if (!kill.AddParent(GetOrCreateCachePropertySet(Symbol(kAffectorModuleFile)), false, true, false, false))
        return false;
    Set<Symbol> groups;
    groups.insert(Symbol(kSparkGroup));
    kill.SetKeyValue(Symbol("Affector - Groups"), groups);
    WriteParticleEnumKey(kill, Symbol("Affector - Type"), GetMetaClassDescription<EnumParticleAffectorType>(),
                         eParticleAffector_KillPlane);
    return save(location, kSparkEmitterClass, spark) && save(location, kKillPlaneClass, kill);
}

bool WriteSampleParticleFiles(const Ptr<ResourceConcreteLocation>& location, SampleClassSaver save)
{
    if (!CreateParticleEmitterModuleProperties(location) || !RegisterParticleAffectorModule(location))
        return false;
    for (const char* module : {kEmitterModuleFile, kAffectorModuleFile})
        if (GetOrCreateCachePropertySet(Symbol(module)).GetObject() == nullptr)
            return false;
    // One cell, the whole white image; alpha blending (the sheet's default) of opaque texels.
    ParticleSprite sprite;
    sprite.mName = "e2e_spark";
    sprite.mhTexture[0] = Handle<QXTexture>::HandleFromName(Symbol("e2e_cursor.d3dtx"));
    sprite.mAnimations.Push({Symbol("spark"), 0, 1});
    // One animation without samples: no offset, no turn, colour factors 1.
    ParticleProperties properties;
    ParticleProperties::Animation* animation = properties.mAnimations.AddDefault();
    if (animation == nullptr)
        return false;
    animation->mName = Symbol("spark");
    return WriteSampleParticleResource(location, kSparkSpriteFile, sprite) &&
           WriteSampleParticleResource(location, kSparkPropertiesFile, properties) &&
           WriteSampleParticleClasses(location, save);
}

bool AddSampleParticleAgents(Scene& scene)
{
    Scene::AgentInfo* emitter =
        scene.AddAgentInfo("E2EEmitter", GetOrCreateCachePropertySet(Symbol(kSparkEmitterClass)));
    Scene::AgentInfo* plane = scene.AddAgentInfo("E2EKillPlane", GetOrCreateCachePropertySet(Symbol(kKillPlaneClass)));
    if (emitter == nullptr || plane == nullptr)
        return false;
    PlaceSampleParticleAgent(emitter->mAgentSceneProps, Quaternion(), Vector3(-2.0f, -1.0f, 0.0f));
    // A plane faces against its forward axis, and what lies behind it dies: turned a quarter about
    // x, forward is -y, so everything above the plane is behind it.
    const float half = 0.25f * std::acos(-1.0f); // half of a quarter turn
    PlaceSampleParticleAgent(plane->mAgentSceneProps, Quaternion(std::sin(half), 0.0f, 0.0f, std::cos(half)),
                             Vector3(-2.0f, 0.5f, 0.0f));
    return true;
}
