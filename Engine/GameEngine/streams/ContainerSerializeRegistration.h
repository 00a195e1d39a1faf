#pragma once

// Start-up: adds the serialise operations (eMetaOpId_Serialize, eMetaOpId_SerializeComplete) to the
// descriptions of the container instantiations that the meta layer lists
// (meta/ContainerInstantiationList.inl), and eMetaOpId_Serialize to the bit sets BitSetBase<1> to
// BitSetBase<9>. It is the stream layer's part of RegisterContainerInstantiationTables
// (meta/ContainerInstantiationTables.h), which the stream start-up row runs. Run it before
// anything is serialised (the default serialiser caches each class's member operations on first
// use). Re-running adds nothing.
void RegisterContainerSerializeOperations();

// The expansion of a container list line for the serialisers (streams/ContainerSerialize.h): an
// owner above this layer expands its own list with it from its start-up row.
#define STREAM_CONTAINER_SERIALIZE(...) RegisterContainerSerialize<__VA_ARGS__>();
