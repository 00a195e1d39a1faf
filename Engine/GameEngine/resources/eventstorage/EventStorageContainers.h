#pragma once
// The container descriptions of the event log store, compiled once in
// resources/eventstorage/EventStorageDescriptions.cpp.
#include "meta/ContainerInstantiations.h"
#include "resources/eventstorage/EventStorage.h"

#define CONTAINER_LIST "resources/eventstorage/EventStorageContainerList.inl"
#include "streams/ContainerListDeclarations.inl"

// Describes the store, its page entries and its pages, then their containers with their stream
// operations, and hands the store and the page to the master registration in its order.
void RegisterEventStorageTypes();
