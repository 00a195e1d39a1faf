// Masks 20 to 23 of the particle bucket classes.
#include "particles/ParticleBucketImpl.inl"

template class ParticleBucketImpl<20>;
template class ParticleBucketImpl<21>;
template class ParticleBucketImpl<22>;
template class ParticleBucketImpl<23>;
