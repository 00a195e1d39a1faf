#pragma once

#include "core/object/Ptr.h"

class PropertySet;
class ResourceConcreteLocation;
class Scene;

// Saves a property set as the named file of the location (and answers whether it was written).
using SampleClassSaver = bool (*)(const Ptr<ResourceConcreteLocation>& location, const char* name, PropertySet& set);

// The particle modules' files ("module_particleemitter.prop", "module_particleaffector.prop"),
// written by the modules themselves, and the emitter's resources: the sprite sheet
// "e2e_spark.sprite" (one cell of "e2e_cursor.d3dtx") and the property curves "e2e_spark.particle",
// and the agents' class sets "e2e_spark_emitter.prop" and "e2e_kill_plane.prop" (saved by `save`);
// false when one cannot be written.
bool WriteSampleParticleFiles(const Ptr<ResourceConcreteLocation>& location, SampleClassSaver save);

// Adds the emitter agent E2EEmitter and the kill plane E2EKillPlane, each of its class set, to the
// scene; false when an agent cannot be added.
bool AddSampleParticleAgents(Scene& scene);
