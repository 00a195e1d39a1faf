// DlgPreload: a script asks ahead of time for what a dialog node's content will need. Blocking, the
// node is preloaded at once and the call returns when the loads are done; otherwise the dialog and
// its preload package are queued for loading and a main-thread action preloads the node once both
// have loaded.

#include "core/diag/Diagnostics.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgStartUp.h"
#include "lua.hpp"
#include "resources/AsyncLoadQueue.h"
#include "resources/async/AsyncLoadingOfHandleComplete.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

#include <new>

namespace
{
constexpr float kDlgPreloadDefaultWindow = 10.0f;
// The asynchronous loads of a non-blocking preload: the queue's preload mode, no deadline.
constexpr int32_t kDlgPreloadQueueMode = -1;
constexpr float kDlgPreloadNoDeadline = -1.0f;

struct DlgPreloadRequest
{
    Handle<Dlg> mhDlg;
    Symbol mNodeName;
    DlgObjID mNodeID;
    float mDelay = 0.0f;
    float mWindow = kDlgPreloadDefaultWindow;
    int32_t mPriority = 0;
    bool mbPassed = false;
};

// Preloads the node's content from the loaded dialog's package; the dialog's name goes to the
// console when the dialog, the node or the package is missing.
void PreloadDlgNode(const DlgPreloadRequest& request, bool blocking)
{
    Dlg* dialog = LoadDlg(request.mhDlg);
    if (dialog == nullptr)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "DlgPreload: %s\n", request.mhDlg.GetObjectName().AsString());
        return;
    }
    DlgNode* node =
        request.mNodeName != Symbol() ? dialog->FindNodeByName(request.mNodeName) : dialog->FindNode(request.mNodeID);
    Handle<PreloadPackage::RuntimeDataDialog> package = dialog->GetPreloadPackageHandle();
    PreloadPackage::RuntimeDataDialog* data = package.IsEmpty() ? nullptr : package.GetObject();
    if (node == nullptr || data == nullptr)
    {
        EngineLog(LogLevel::Ordinary, nullptr, "DlgPreload: %s\n", dialog->mName.c_str());
        return;
    }
    data->PreloadDialog(node->mDlgObjID, request.mDelay, request.mWindow, request.mPriority - 1, request.mbPassed,
                        blocking, false);
}

class PreloadDialogAsQueuedAction final : public MTQueuedAction
{
public:
    explicit PreloadDialogAsQueuedAction(const DlgPreloadRequest& request) : mRequest(request) {}
    void Execute() override { PreloadDlgNode(mRequest, false); }

private:
    DlgPreloadRequest mRequest;
};

void QueueDlgPreload(const DlgPreloadRequest& request)
{
    HandleBase package;
    package.SetObject(ResourceAddress(Dlg::GetPreloadSymbol(request.mhDlg.GetObjectName())),
                      ::GetMetaClassDescription<PreloadPackage::RuntimeDataDialog>());
    if (AsyncLoadQueue* queue = AsyncLoadQueue::Get())
    {
        queue->QueueHandleCopy(request.mhDlg, kDlgPreloadQueueMode, request.mDelay, kDlgPreloadNoDeadline,
                               request.mPriority - 1);
        queue->QueueHandleCopy(package, kDlgPreloadQueueMode, request.mDelay, kDlgPreloadNoDeadline,
                               request.mPriority - 1);
    }
    Ptr<MTQueuedAction> action = new (std::nothrow) PreloadDialogAsQueuedAction(request);
    if (action == nullptr)
        return;
    Ptr<MTQACondition> dialogLoaded = MakeAsyncLoadingOfHandleCompleteCondition(request.mhDlg);
    Ptr<MTQACondition> packageLoaded = MakeAsyncLoadingOfHandleCompleteCondition(package);
    Ptr<MTQACondition> both = MakeANDCondition(dialogLoaded.Get(), packageLoaded.Get());
    PostMTQueuedAction(action.Get(), both.Get());
}

int luaDlgPreload(lua_State* L)
{
    const int count = lua_gettop(L);
    DlgPreloadRequest request;
    GetHandleFromLua(request.mhDlg, L, 1);
    Symbol name;
    if (GetSymbolFromLuaExt(L, 2, request.mNodeID, name) == 2)
        request.mNodeName = name;
    request.mDelay = static_cast<float>(lua_tonumber(L, 3));
    if (count >= 4)
        request.mWindow = static_cast<float>(lua_tonumber(L, 4));
    if (count >= 5)
        request.mPriority = LuaReadInt(L, 5);
    if (count >= 6)
        request.mbPassed = lua_toboolean(L, 6) != 0;
    const bool blocking = count >= 7 && lua_toboolean(L, 7) != 0;
    lua_settop(L, 0);
    if (request.mhDlg.IsEmpty())
        return 0;
    if (blocking)
        PreloadDlgNode(request, true);
    else
        QueueDlgPreload(request);
    return 0;
}

const ScriptFunctionEntry kDlgPreloadScriptEntries[] = {
    {"DlgPreload", &luaDlgPreload},
};

const ScriptFunctionCategory kDlgPreloadScriptFunctions = {48, nullptr, kDlgPreloadScriptEntries, 1};
} // namespace

bool ContributeDlgPreloadScriptFunctions()
{
    AddScriptFunctionContribution(kDlgPreloadScriptFunctions);
    return true;
}

void RemoveDlgPreloadScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgPreloadScriptFunctions);
}
