#pragma once

// The requests of one dialog run (go to a node, return, exit, halt), highest priority first and in
// arrival order among equals. Nodes, choices and visitors queue them; the run's instance applies the
// head between node updates. Each request carries an argument set that its sender fills after
// queueing it. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/DlgObjID.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Dlg;

// A chain to run later: its first node and the dialog that holds it.
struct DlgObjIDAndDlg
{
    DlgObjID mID;
    Handle<Dlg> mhDlg;
};

enum DlgRequestKind : int32_t
{
    eDlgRequest_GoToNode = 1,
    eDlgRequest_Return = 2,
    eDlgRequest_Exit = 3,
    eDlgRequest_Halt = 4,
};

class DlgRequestList
{
public:
    struct Request
    {
        Request* mpPrev = nullptr;
        Request* mpNext = nullptr;
        int32_t mKind = 0;
        int32_t mPriority = 0;
        PropertySet mArguments;
        // The chains a go-to-node request leaves to run after its target's chain, in order.
        DCArray<DlgObjIDAndDlg> mPendingNodes;
    };

    DlgRequestList() = default;
    ~DlgRequestList() { Clear(); }
    DlgRequestList(const DlgRequestList&) = delete;
    DlgRequestList& operator=(const DlgRequestList&) = delete;

    // Links a new request after every request of the same or higher priority; null when no memory.
    Request* QueueRequest(int32_t kind, int32_t priority);
    Request* GetFront() const { return mCount > 0 ? mpHead : nullptr; }
    bool PopFront();
    void Clear();
    // An equal copy of the source: same kinds, priorities, order and argument values.
    void Assign(const DlgRequestList& source);

    int32_t GetCount() const { return mCount; }
    Request* GetBack() const { return mpTail; }

private:
    int32_t mCount = 0;
    Request* mpHead = nullptr;
    Request* mpTail = nullptr;
};

// The run's list, shared by every context of the run; made on first use.
class DlgRequestListHolder
{
public:
    DlgRequestListHolder() = default;
    ~DlgRequestListHolder();
    DlgRequestListHolder(const DlgRequestListHolder&) = delete;
    DlgRequestListHolder& operator=(const DlgRequestListHolder&) = delete;

    // Null only when no memory is left.
    DlgRequestList* GetRequestList();

    int32_t mRefCount = 0;

private:
    DlgRequestList* mpList = nullptr;
};
