#pragma once

// A visitor of a dialog run's contexts: every visitor of a run sees the dialog instance at its first
// advance and each node and child instance at its first step (DlgContext::RunVisitorsOnce), through
// the hook of that context's kind. Counted; main thread only.

#include <atomic>
#include <cstdint>

#include "core/object/Ptr.h"

class DlgInstance;
class DlgNodeInstance;
class DlgChildInstance;

class DlgContextVisitor
{
public:
    DlgContextVisitor() = default;
    virtual ~DlgContextVisitor() = default;
    DlgContextVisitor(const DlgContextVisitor&) = delete;
    DlgContextVisitor& operator=(const DlgContextVisitor&) = delete;

    virtual void VisitInstance(const Ptr<DlgInstance>&) {}
    virtual void VisitNodeInstance(const Ptr<DlgNodeInstance>&) {}
    virtual void VisitChildInstance(const Ptr<DlgChildInstance>&) {}

    std::atomic<int32_t> mRefCount{0};
};

inline void PtrModifyRefCount(DlgContextVisitor* visitor, int delta)
{
    if (visitor->mRefCount.fetch_add(delta) + delta == 0)
        delete visitor;
}

// Makes the visitors that contexts add to themselves (DlgContext::AddVisitor).
class DlgContextVisitorFactory
{
public:
    virtual ~DlgContextVisitorFactory() = default;
    virtual Ptr<DlgContextVisitor> Create() = 0;
};
