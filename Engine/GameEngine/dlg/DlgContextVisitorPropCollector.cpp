#include "dlg/DlgContextVisitorPropCollector.h"

#include <new>

#include "dlg/DlgChild.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgObjectProps.h"

DlgVisitorPropCollector::DlgVisitorPropCollector() = default;

DlgVisitorPropCollector::~DlgVisitorPropCollector() = default;

void DlgVisitorPropCollector::VisitNodeInstance(const Ptr<DlgNodeInstance>& instance)
{
    if (instance != nullptr)
        Merge(instance->GetNode());
}

void DlgVisitorPropCollector::VisitChildInstance(const Ptr<DlgChildInstance>& instance)
{
    if (instance != nullptr)
        Merge(instance->GetChild());
}

void DlgVisitorPropCollector::Merge(DlgObjectPropsOwner* pOwner)
{
    if (pOwner == nullptr || !pOwner->mDlgObjectProps.HasGroup(mPropsGroup))
        return;
    PropertySet* group = pOwner->mDlgObjectProps.GetOrCreateProps(mPropsGroup);
    if (group == nullptr)
        return;
    const bool filtered = mFilter.GetNumKeys(true) > 0;
    // The filter's record is made the first time a filter is used: most walks merge nothing.
    if (filtered && mhFilter.GetHandleObjectInfo() == nullptr)
        mhFilter = mFilter.GetHandle();
    mResult.ImportKeyValues(*group, true, false, filtered ? mhFilter : Handle<PropertySet>(), true);
}

Ptr<DlgContextVisitor> DlgVisitorPropCollectorFactory::Create()
{
    return Ptr<DlgContextVisitor>(new (std::nothrow) DlgVisitorPropCollector());
}

DlgVisitorPropCollectorFactory& DlgVisitorPropCollectorFactory::Get()
{
    static DlgVisitorPropCollectorFactory sFactory;
    return sFactory;
}
