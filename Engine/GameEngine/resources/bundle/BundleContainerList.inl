// The container instantiations of the bundles, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences): extern declarations in resources/bundle/BundleContainers.h, compiled
// descriptions, start-up rows and stream operations in resources/bundle/BundleContainers.cpp. New
// lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<ResourceBundle::ResourceInfo>)
