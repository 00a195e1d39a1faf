#include "scene/light/LightProbe.h"

#include "scene/agent/Agent.h"
#include "scene/light/LightManager.h"

void LightProbe::Shutdown()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveLightProbe(this);
    mpLightManager = nullptr;
    mpAgent = nullptr;
}

Symbol LightProbe::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}
