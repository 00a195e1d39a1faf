// Masks 24 to 27 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<24>;
template class ParticleBucketImpl<25>;
template class ParticleBucketImpl<26>;
template class ParticleBucketImpl<27>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(24)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(25)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(26)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(27)
