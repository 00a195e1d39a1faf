// Masks 16 to 19 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<16>;
template class ParticleBucketImpl<17>;
template class ParticleBucketImpl<18>;
template class ParticleBucketImpl<19>;
