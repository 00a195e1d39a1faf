// The container instantiations of input mappers, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences): extern declarations in app/input/InputMapperContainers.h, compiled
// descriptions, start-up rows and stream operations in app/input/InputMapperContainers.cpp. New
// lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<InputMapper::EventMapping>)
