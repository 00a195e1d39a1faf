#include "scene/light/CinematicLightRig.h"

#include "scene/agent/Agent.h"
#include "scene/light/LightManager.h"

void CinematicLightRig::Shutdown()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveCinematicLightRig(this);
    mpLightManager = nullptr;
    mpAgent = nullptr;
}

Symbol CinematicLightRig::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}
