#include "particles/ParticleAffectorSettings.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace ParticleAffectorFiling
{
using Settings = ParticleAffectorSettings;
using Group = ParticleAffectorGroup;

void Force(Group& g, const Settings& s)
{
    g.AddForce(s.mPlacement, s.mForceStrength);
}
void Attractor(Group& g, const Settings& s)
{
    g.AddAttractor(s.mPlacement, s.mAttractorStrength, s.mAttractorLifeDrain, s.mAttractorMaxDistance);
}
void KillPlane(Group& g, const Settings& s)
{
    g.AddKillPlane(s.mPlacement);
}
void KillBox(Group& g, const Settings& s)
{
    g.AddKillBox(s.mPlacement, s.mKillExtents, s.mbKillInside);
}
void CollisionPlane(Group& g, const Settings& s)
{
    g.AddCollisionPlane(s.mPlacement, s.mColliderBounce, s.mColliderLifeDrain);
}
void CollisionSphere(Group& g, const Settings& s)
{
    g.AddCollisionSphere(s.mPlacement, s.mColliderSize, s.mColliderBounce, s.mColliderLifeDrain);
}
void CollisionBox(Group& g, const Settings& s)
{
    g.AddCollisionBox(s.mPlacement, s.mColliderSize, s.mColliderBounce, s.mColliderLifeDrain);
}
void CollisionCylinder(Group& g, const Settings& s)
{
    g.AddCollisionCylinder(s.mPlacement, s.mColliderSize, s.mColliderBounce, s.mColliderLifeDrain);
}

// Indexed by the affector type (1 to 8).
using Filer = void (*)(Group&, const Settings&);
constexpr Filer kByType[] = {nullptr,         &Force,           &Attractor,    &KillPlane,        &KillBox,
                             &CollisionPlane, &CollisionSphere, &CollisionBox, &CollisionCylinder};
} // namespace ParticleAffectorFiling

void AddAffectorToGroup(ParticleAffectorGroup& group, const ParticleAffectorSettings& settings)
{
    using ParticleAffectorFiling::kByType;
    if (!settings.mbEnabled || settings.miType <= 0 ||
        settings.miType >= static_cast<int32_t>(sizeof(kByType) / sizeof(kByType[0])))
        return;
    kByType[settings.miType](group, settings);
}
