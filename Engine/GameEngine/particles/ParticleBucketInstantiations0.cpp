// Masks 0 to 3 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<0>;
template class ParticleBucketImpl<1>;
template class ParticleBucketImpl<2>;
template class ParticleBucketImpl<3>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(0)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(1)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(2)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(3)
