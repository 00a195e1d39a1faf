// The container instantiations of the light probe data, expanded like meta/ContainerInstantiationList.inl:
// extern declarations in scene/light/LightProbeContainers.h, compiled descriptions, start-up rows
// and stream operations in scene/light/LightProbeDataDescriptions.cpp.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<LightProbeData::Tetrahedra>)
CONTAINER(DCArray<LightProbeData::ProbeSH>)
