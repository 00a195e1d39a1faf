// Masks 4 to 7 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<4>;
template class ParticleBucketImpl<5>;
template class ParticleBucketImpl<6>;
template class ParticleBucketImpl<7>;
