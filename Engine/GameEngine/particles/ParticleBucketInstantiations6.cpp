// Masks 24 to 27 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<24>;
template class ParticleBucketImpl<25>;
template class ParticleBucketImpl<26>;
template class ParticleBucketImpl<27>;
