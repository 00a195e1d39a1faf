// Masks 28 to 31 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<28>;
template class ParticleBucketImpl<29>;
template class ParticleBucketImpl<30>;
template class ParticleBucketImpl<31>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(28)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(29)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(30)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(31)
