// Masks 16 to 19 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<16>;
template class ParticleBucketImpl<17>;
template class ParticleBucketImpl<18>;
template class ParticleBucketImpl<19>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(16)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(17)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(18)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(19)
