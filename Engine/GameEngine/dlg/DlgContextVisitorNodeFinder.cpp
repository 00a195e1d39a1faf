#include "dlg/DlgContextVisitorNodeFinder.h"

#include <new>

#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"

namespace
{
constexpr int32_t kDlgHaltPriority = 2000;
} // namespace

void DlgVisitorNodeFinderCrit::VisitNodeInstance(const Ptr<DlgNodeInstance>& instance)
{
    DlgNode* node = instance != nullptr ? instance->GetNode() : nullptr;
    if (node == nullptr || !mCriteria.Test(node))
        return;
    mFoundNodes.Push(DlgObjIDAndDlg{node->mDlgObjID, instance->GetDlgHandle()});
    if (!mbStopAtFirst)
        return;
    instance->RequestStop();
    if (DlgRequestList* requests = instance->GetRequestList())
        requests->QueueRequest(eDlgRequest_Halt, kDlgHaltPriority);
}

Ptr<DlgContextVisitor> DlgVisitorNodeFinderCritFactory::Create()
{
    return Ptr<DlgContextVisitor>(new (std::nothrow) DlgVisitorNodeFinderCrit());
}

DlgVisitorNodeFinderCritFactory& DlgVisitorNodeFinderCritFactory::Get()
{
    static DlgVisitorNodeFinderCritFactory sFactory;
    return sFactory;
}
