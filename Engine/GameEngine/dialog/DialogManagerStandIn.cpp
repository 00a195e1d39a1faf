#include "dialog/DialogManager.h"

const Map<String, String>& DialogManager::GetChoreAgentRemap()
{
    static const Map<String, String> sNoRemap;
    return sNoRemap;
}
