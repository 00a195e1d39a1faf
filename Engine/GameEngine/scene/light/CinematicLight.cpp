#include "scene/light/CinematicLight.h"

#include "scene/agent/Agent.h"
#include "scene/light/LightManager.h"

void CinematicLight::Shutdown()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveCinematicLight(this);
    mpLightManager = nullptr;
    mpAgent = nullptr;
}

Symbol CinematicLight::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}
