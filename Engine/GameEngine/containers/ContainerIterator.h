#pragma once

// ContainerIterator: the caller-owned record through which a container of unknown element type is
// walked. The container fills it (AllocateIterator / ResetIterator); the caller hands the state
// back through mpfnRelease when it is done. Index-based containers keep one heap-allocated int32
// position here; node-based containers keep a node pointer and may leave mpfnRelease null.

struct ContainerIterator
{
    void* mpState = nullptr;
    void (*mpfnRelease)(void* pState) = nullptr;
};
