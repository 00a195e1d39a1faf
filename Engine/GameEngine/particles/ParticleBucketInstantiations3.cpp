// Masks 12 to 15 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<12>;
template class ParticleBucketImpl<13>;
template class ParticleBucketImpl<14>;
template class ParticleBucketImpl<15>;
