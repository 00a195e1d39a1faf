#pragma once

// Periodic: the base of objects updated once per frame. Constructing one puts it at the head of the
// global list of periodic objects; destroying it takes it out. The frame calls UpdateAll, which walks
// the list from the head and calls each object's Update.
//
// An update may destroy its own object or any other listed one (or all of them): the walk keeps a
// cursor on the object it visits next, and unlinking an object moves every running walk's cursor
// past it, so the walk never touches a destroyed object. An object made during a walk goes to the
// head, which the walk has passed: its first update is in the next frame.
//
// Periodic objects may be globals, made before anything starts: the list needs no construction.
// Main thread only: the list takes no lock.

#include <cstdint>

#include "core/object/ListNode.h"

class Periodic : public ListNode<Periodic>
{
public:
    Periodic() noexcept;
    // A copy is another object of the list, linked at the head like any new one.
    Periodic(const Periodic&) noexcept;
    Periodic& operator=(const Periodic&) noexcept { return *this; }
    virtual ~Periodic();

    // The object's work of one frame.
    virtual void Update() = 0;

    // Updates every listed object once, from the head; calls made from inside an update walk the
    // list again on their own (each walk keeps its own cursor).
    static void UpdateAll();

    static int32_t GetCount();
    static Periodic* GetHead();
    static Periodic* GetNext(const Periodic* periodic) { return periodic->mpNext; }

private:
    void Link() noexcept;
};
