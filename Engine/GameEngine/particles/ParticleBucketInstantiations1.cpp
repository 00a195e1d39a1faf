// Masks 4 to 7 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<4>;
template class ParticleBucketImpl<5>;
template class ParticleBucketImpl<6>;
template class ParticleBucketImpl<7>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(4)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(5)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(6)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(7)
