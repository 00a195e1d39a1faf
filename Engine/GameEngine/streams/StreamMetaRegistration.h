#pragma once

// The stream layer's share of the start-up type registration: the operations that need a meta
// stream, added to descriptions built by the layers below (the serialisers of the container
// instantiations described up front, DebugString's and Matrix4's). Run it before anything is serialised (the
// default serialiser caches each class's member operations on first use). Re-running adds nothing.
void RegisterStreamMetaOperations();

// Matrix4's serialiser (part of RegisterStreamMetaOperations).
void RegisterMatrix4SerializeOperation();
