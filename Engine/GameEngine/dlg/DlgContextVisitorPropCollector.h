#pragma once

// DlgVisitorPropCollector: merges one property group (user, production or tool) of every node and
// child a run reaches into one result set, later objects overriding earlier ones; with keys in its
// filter set only those keys are taken. The choices' display properties are collected so.

#include "dlg/DlgContextVisitor.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class DlgObjectPropsOwner;

class DlgVisitorPropCollector final : public DlgContextVisitor
{
public:
    DlgVisitorPropCollector();
    ~DlgVisitorPropCollector() override;

    void VisitNodeInstance(const Ptr<DlgNodeInstance>& instance) override;
    void VisitChildInstance(const Ptr<DlgChildInstance>& instance) override;
    void Merge(DlgObjectPropsOwner* pOwner);

    PropertySet mResult;
    PropertySet mFilter;
    // The filter set's own (anonymous) record, made at the first filtered merge: the import takes
    // its key filter as a handle.
    Handle<PropertySet> mhFilter;
    uint32_t mPropsGroup = 0;
};

class DlgVisitorPropCollectorFactory final : public DlgContextVisitorFactory
{
public:
    Ptr<DlgContextVisitor> Create() override;
    static DlgVisitorPropCollectorFactory& Get();
};
