#pragma once

// The stream layer's contribution to the master type registration (meta/MetaTypeRegistration.h):
// the serialisers of the intrinsic types, which start the registrars, and the date stamp.
void ContributeStreamMetaTypes();

// Start-up row of the stream layer: its contribution, then RegisterMetaTypes.
void RegisterStreamMetaTypes();
