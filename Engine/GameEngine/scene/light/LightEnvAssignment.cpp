#include "scene/light/LightEnvAssignment.h"

#include "scene/light/LightManager.h"

void LightEnvAssignment::Clear()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveAssignment(this);
    mpLightManager = nullptr;
}
