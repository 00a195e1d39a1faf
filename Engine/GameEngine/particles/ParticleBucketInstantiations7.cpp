// Masks 28 to 31 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<28>;
template class ParticleBucketImpl<29>;
template class ParticleBucketImpl<30>;
template class ParticleBucketImpl<31>;
