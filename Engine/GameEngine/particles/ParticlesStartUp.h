#pragma once

// The particle layer's rows of the start-up table, over the acting layer's: the descriptions of
// the particle entries and entry arrays and of the level-of-detail key; the scene's particle
// manager slots; the emitter module (its description and the "particle" resource's; at its start
// the module's set-up step); the set-up steps of the affector and effect group modules; the
// particle script functions.

#include "dialog/DialogStartUp.h"
#include "particles/ParticleAffector.h"
#include "particles/ParticleEmitterModule.h"
#include "particles/ParticleEntryTypes.h"
#include "particles/ParticleLODKeyDescription.h"
#include "particles/ParticleSceneHooks.h"
#include "particles/ParticleScriptFunctions.h"
#include "particles/VfxGroup.h"

inline constexpr EngineStartUpRank kParticlesStartUpRank = 118;

inline constexpr std::array kParticlesOwnStartUpRows{
    EngineStartUpRow{"particle entry types", &RegisterParticleEntryTypes, nullptr, nullptr},
    EngineStartUpRow{"particle level of detail key", &RegisterParticleLODKeyType, nullptr, nullptr},
    EngineStartUpRow{"particle managers", nullptr, &InstallParticleSceneHooks, &RemoveParticleSceneHooks},
    EngineStartUpRow{"particle emitters", &RegisterParticleEmitterTypes, &InstallParticleEmitterModule,
                     &RemoveParticleEmitterModule},
    EngineStartUpRow{"particle affector module", nullptr, &InstallParticleAffectorModule,
                     &RemoveParticleAffectorModule},
    EngineStartUpRow{"effect group module", nullptr, &InstallVfxGroupModule, &RemoveVfxGroupModule},
    EngineStartUpRow{"particle script functions", nullptr, &ContributeParticleScriptFunctions,
                     &RemoveParticleScriptFunctions},
};
inline constexpr auto kParticlesStartUpRows =
    JoinStartUpRows<kParticlesStartUpRank, kParticlesOwnStartUpRows, kDialogStartUpRows>();

inline bool StartUpToParticles()
{
    return StartEngineUpTo(kParticlesStartUpRows);
}
