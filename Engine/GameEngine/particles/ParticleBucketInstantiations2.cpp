// Masks 8 to 11 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<8>;
template class ParticleBucketImpl<9>;
template class ParticleBucketImpl<10>;
template class ParticleBucketImpl<11>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(8)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(9)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(10)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(11)
