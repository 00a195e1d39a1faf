// Masks 8 to 11 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<8>;
template class ParticleBucketImpl<9>;
template class ParticleBucketImpl<10>;
template class ParticleBucketImpl<11>;
