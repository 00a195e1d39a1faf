// The container instantiations of the event log store, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences): extern declarations in
// resources/eventstorage/EventStorageContainers.h, compiled descriptions, start-up rows and stream
// operations in resources/eventstorage/EventStorageDescriptions.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<EventStorage::PageEntry>)
