#include "scene/light/Environment.h"

#include "scene/agent/Agent.h"
#include "scene/light/LightManager.h"

void Environment::Shutdown()
{
    if (mpLightManager != nullptr)
        mpLightManager->RemoveEnvironment(this);
    mpLightManager = nullptr;
    mpAgent = nullptr;
}

Symbol Environment::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}
