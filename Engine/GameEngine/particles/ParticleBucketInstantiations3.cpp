// Masks 12 to 15 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<12>;
template class ParticleBucketImpl<13>;
template class ParticleBucketImpl<14>;
template class ParticleBucketImpl<15>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(12)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(13)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(14)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(15)
