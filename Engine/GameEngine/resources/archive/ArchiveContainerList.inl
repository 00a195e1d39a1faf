// The container instantiations of the archives, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences): extern declarations in resources/archive/ArchiveContainers.h,
// compiled descriptions, start-up rows and stream operations in
// resources/archive/ArchiveContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<VHArchive2::ResourceEntry>)
