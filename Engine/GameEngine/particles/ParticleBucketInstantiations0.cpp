// Masks 0 to 3 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<0>;
template class ParticleBucketImpl<1>;
template class ParticleBucketImpl<2>;
template class ParticleBucketImpl<3>;
