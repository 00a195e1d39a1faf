#pragma once

// Defaults of the meta operations, run when a type registers no function for an id.

#include <cstdint>

class MetaClassDescription;
class MetaMemberDescription;

// Default of MetaOperation_ToString (23): writes nothing (the String stays as the caller left it)
// and answers failure.
int32_t MetaOperation_ToString_Default(void* pObj, MetaClassDescription* pObjDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData);
