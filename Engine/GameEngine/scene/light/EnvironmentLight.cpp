#include "scene/light/EnvironmentLight.h"

#include "scene/agent/Agent.h"
#include "scene/light/LightManager.h"

void EnvironmentLight::Shutdown()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveEnvironmentLight(this);
    mpLightManager = nullptr;
    mpAgent = nullptr;
}

Symbol EnvironmentLight::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}
