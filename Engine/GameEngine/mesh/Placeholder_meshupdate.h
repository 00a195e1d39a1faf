#pragma once

// PLACEHOLDER: the calls the mesh update makes into the material instance and the
// light-environment assignment, whose members are not declared in this tree yet. Each free
// function stands for the member named beside it, with its arguments in the same order; the merge
// replaces every call by the member call and deletes this header and its .cpp.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"

class EffectParameterGroup;
class LightManager;
class QXMaterialInstance;
class QXTexture;
struct QXLightEnvGroupInstance;

// QXMaterialInstance::Setup(request {variant, see-through, reserved, force}, texture override set
// {by name, by role}): true when the instance was set up anew.
bool PlaceholderMaterialSetup(QXMaterialInstance& instance, int32_t variant, bool seeThrough, bool reserved, bool force,
                              const Map<Symbol, Handle<QXTexture>>& nameOverrides,
                              const Map<int32_t, Handle<QXTexture>>& roleOverrides);
// QXMaterialInstance::Teardown (the release).
void PlaceholderMaterialTeardown(QXMaterialInstance& instance);
// QXMaterialInstance::PushAllKeyValues: the current key values reach the instance's new blocks.
void PlaceholderMaterialPushAllKeyValues(QXMaterialInstance& instance);

// QXLightEnvGroupInstance::Register(manager, group), ::Clear(manager), ::Reset(),
// ::BindToMaterial(parameters, mode).
void PlaceholderLightEnvRegister(QXLightEnvGroupInstance& assignment, LightManager& manager, int32_t group);
void PlaceholderLightEnvClear(QXLightEnvGroupInstance& assignment, LightManager& manager);
void PlaceholderLightEnvReset(QXLightEnvGroupInstance& assignment);
void PlaceholderLightEnvBindToMaterial(QXLightEnvGroupInstance& assignment, EffectParameterGroup& parameters,
                                       int32_t mode);
