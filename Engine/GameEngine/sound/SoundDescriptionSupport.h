#pragma once

// Operations that several sound descriptions share.

#include "meta/MetaFwd.h"

#include <cstdint>

// Does nothing and succeeds (naming a sound resource object changes nothing in it).
int32_t SoundOperationSucceeds(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                               void* pUserData);
