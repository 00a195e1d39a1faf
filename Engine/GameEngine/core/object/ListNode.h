#pragma once

// Intrusive doubly linked lists: every object of a class can sit in a global list of that class
// without any allocation. A class derives from ListNode<T, N> once per list it belongs to (a class
// kept in two lists derives from ListNode<T, 0> and ListNode<T, 1>); LinkedList<T, N> is the head
// record of the N-th list of T. List operations take the object itself; its links live in the
// ListNode<T, N> base.
//
// No lock: a list is changed by the thread that owns the objects of its class (or under the
// owner's lock).

#include <cstdint>

template <class T, int N>
class LinkedList;

template <class T, int N = 0>
class ListNode
{
public:
    ListNode() noexcept = default;

    // A copy is a different object: it is not in any list until its owner links it.
    ListNode(const ListNode&) noexcept {}
    ListNode& operator=(const ListNode&) noexcept { return *this; }

    // Links of the N-th list: previous (towards the head) and next (towards the tail).
    T* mpPrev = nullptr;
    T* mpNext = nullptr;
};

template <class T, int N = 0>
class LinkedList
{
public:
    using Node = ListNode<T, N>;

    LinkedList() noexcept = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    static Node* NodeOf(T* element) noexcept { return static_cast<Node*>(element); }

    T* GetHead() const noexcept { return mpHead; }
    T* GetTail() const noexcept { return mpTail; }
    int32_t GetCount() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mpHead == nullptr; }

    static T* Next(T* element) noexcept { return NodeOf(element)->mpNext; }
    static T* Prev(T* element) noexcept { return NodeOf(element)->mpPrev; }

    // Appends an unlinked element at the tail.
    void AddTail(T* element) noexcept
    {
        Node* node = NodeOf(element);
        node->mpNext = nullptr;
        node->mpPrev = mpTail;
        if (mpTail)
            NodeOf(mpTail)->mpNext = element;
        else
            mpHead = element;
        mpTail = element;
        ++mCount;
    }

    // Puts an unlinked element at the head.
    void AddHead(T* element) noexcept { InsertBefore(element, mpHead); }

    // Unlinks and returns the head; null when the list is empty.
    T* RemoveHead() noexcept
    {
        T* head = mpHead;
        if (head)
            Remove(head);
        return head;
    }

    // Exchanges the contents of two lists in constant time; the elements' links stay as they are.
    void Swap(LinkedList& other) noexcept
    {
        T* head = mpHead;
        T* tail = mpTail;
        int32_t count = mCount;
        mpHead = other.mpHead;
        mpTail = other.mpTail;
        mCount = other.mCount;
        other.mpHead = head;
        other.mpTail = tail;
        other.mCount = count;
    }

    // Inserts an unlinked element before `before`, a member of this list (null appends).
    void InsertBefore(T* element, T* before) noexcept
    {
        if (!before)
        {
            AddTail(element);
            return;
        }
        Node* node = NodeOf(element);
        Node* next = NodeOf(before);
        node->mpNext = before;
        node->mpPrev = next->mpPrev;
        if (next->mpPrev)
            NodeOf(next->mpPrev)->mpNext = element;
        else
            mpHead = element;
        next->mpPrev = element;
        ++mCount;
    }

    // Moves every element of `other`, in order, after this list's tail, leaving `other` empty; a
    // constant-time splice. Moving a list into itself changes nothing.
    void AppendList(LinkedList& other) noexcept
    {
        if (&other == this || other.mpHead == nullptr)
            return;
        if (mpTail)
        {
            NodeOf(mpTail)->mpNext = other.mpHead;
            NodeOf(other.mpHead)->mpPrev = mpTail;
        }
        else
        {
            mpHead = other.mpHead;
        }
        mpTail = other.mpTail;
        mCount += other.mCount;
        other.mpHead = nullptr;
        other.mpTail = nullptr;
        other.mCount = 0;
    }

    // Unlinks the element. The list does not check that the element belongs to it, only that it
    // is linked: an element other than the head or the tail whose links are not both set is not
    // in a list, and the answer is false with nothing changed.
    bool Remove(T* element) noexcept
    {
        if (!element)
            return false;
        Node* node = NodeOf(element);
        if (element == mpHead)
        {
            mpHead = node->mpNext;
            if (mpHead)
                NodeOf(mpHead)->mpPrev = nullptr;
            else
                mpTail = nullptr;
        }
        else if (element == mpTail)
        {
            mpTail = node->mpPrev;
            if (mpTail)
                NodeOf(mpTail)->mpNext = nullptr;
            else
                mpHead = nullptr;
        }
        else if (!node->mpPrev || !node->mpNext)
        {
            return false;
        }
        else
        {
            NodeOf(node->mpPrev)->mpNext = node->mpNext;
            NodeOf(node->mpNext)->mpPrev = node->mpPrev;
        }
        node->mpPrev = nullptr;
        node->mpNext = nullptr;
        --mCount;
        return true;
    }

private:
    int32_t mCount = 0;
    T* mpHead = nullptr;
    T* mpTail = nullptr;
};
