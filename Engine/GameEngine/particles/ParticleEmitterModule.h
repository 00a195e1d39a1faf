#pragma once

// The particle emitter module's start-up row: the description of ParticleEmitter (an object of an
// agent's node, made only by the module's set-up) and the "particle" resource's types; at its
// start the module's set-up step, which its stop removes. Also the module file's writer, for the
// shell's default files (this header names none of the particle layer's own types).

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

void RegisterParticleEmitterTypes();
bool InstallParticleEmitterModule();
void RemoveParticleEmitterModule();

// "module_particleemitter.prop" with every key and its default, written into the location.
bool CreateParticleEmitterModuleProperties(const Ptr<ResourceConcreteLocation>& location);
