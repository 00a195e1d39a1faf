// Deleting one agent info of a scene on request (a script edits the scene's records).

#include "scene/Scene.h"
#include "scene/agent/AgentPropertySets.h"

void Scene::DeleteAgentInfo(AgentInfo* pInfo)
{
    if (!pInfo)
        return;
    // The add over frames walks the infos and may stand on this one.
    if (mpNextAgentInfo == pInfo)
        mpNextAgentInfo = LinkedList<AgentInfo>::Next(pInfo);
    if (pInfo->mpAgent)
    {
        Ptr<Agent> doomed = pInfo->mpAgent;
        pInfo->mpAgent = nullptr;
        if (mpSceneAgent.Get() == doomed.Get())
            mpSceneAgent = nullptr;
        ::DestroyAgent(doomed);
        ReleaseAgentRuntimeProps(*pInfo, mSceneFlags.Test(0x1));
    }
    FreeAgentInfo(pInfo);
}
