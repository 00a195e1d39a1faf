#include "core/object/Periodic.h"

namespace
{
// Constant-initialised, so objects made during static initialisation find it ready.
constinit LinkedList<Periodic> sPeriodicList;

// One per running UpdateAll, innermost first: the object that walk visits next.
struct PeriodicWalkCursor
{
    Periodic* next;
    PeriodicWalkCursor* outer;
};
constinit PeriodicWalkCursor* sInnermostPeriodicWalk = nullptr;
} // namespace

Periodic::Periodic() noexcept
{
    Link();
}

Periodic::Periodic(const Periodic& other) noexcept : ListNode<Periodic>(other)
{
    Link();
}

Periodic::~Periodic()
{
    for (PeriodicWalkCursor* walk = sInnermostPeriodicWalk; walk != nullptr; walk = walk->outer)
    {
        if (walk->next == this)
            walk->next = mpNext;
    }
    sPeriodicList.Remove(this);
}

void Periodic::Link() noexcept
{
    sPeriodicList.InsertBefore(this, sPeriodicList.GetHead());
}

void Periodic::UpdateAll()
{
    PeriodicWalkCursor walk{sPeriodicList.GetHead(), sInnermostPeriodicWalk};
    sInnermostPeriodicWalk = &walk;
    while (Periodic* current = walk.next)
    {
        walk.next = current->mpNext;
        current->Update();
    }
    sInnermostPeriodicWalk = walk.outer;
}

int32_t Periodic::GetCount()
{
    return sPeriodicList.GetCount();
}

Periodic* Periodic::GetHead()
{
    return sPeriodicList.GetHead();
}
