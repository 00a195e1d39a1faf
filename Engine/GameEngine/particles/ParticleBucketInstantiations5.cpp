// Masks 20 to 23 of the particle bucket classes and their entry arrays.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<20>;
template class ParticleBucketImpl<21>;
template class ParticleBucketImpl<22>;
template class ParticleBucketImpl<23>;

PARTICLE_ENTRY_ARRAY_INSTANTIATE(20)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(21)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(22)
PARTICLE_ENTRY_ARRAY_INSTANTIATE(23)
