#include "language/LanguageStartUp.h"

#include "language/LanguageDB.h"
#include "language/LipSyncModule.h"
#include "language/Localization.h"
#include "language/functions/LanguageScriptFunctions.h"
#include "script/lua/LanguageResProxy.h"

namespace
{
// A proxy's text: the line of the id in its database's language, following aliases.
bool LanguageResProxyText(uint32_t id, String& text)
{
    LanguageDB* db = nullptr;
    LanguageRes* line = id != 0 ? LanguageDB::FindLanguageRes(id, &db, true) : nullptr;
    if (line == nullptr || db == nullptr)
        return false;
    text = line->GetText(db->GetLanguageSelector());
    return true;
}
} // namespace

bool StartLocalization()
{
    InstallLanguageIndices();
    SetLanguageResTextHook(&LanguageResProxyText);
    StartLipSyncModule();
    return ContributeLanguageScriptFunctions();
}

void StopLocalization()
{
    RemoveLanguageScriptFunctions();
    StopLipSyncModule();
    SetLanguageResTextHook(nullptr);
    RemoveLanguageIndices();
}
