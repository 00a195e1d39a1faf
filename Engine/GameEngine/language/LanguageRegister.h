#pragma once

// LanguageRegister (resource extension "lanreg"): the generator of a project's language database
// ids, named by the project property "Language Register Name" ("register.lanreg" by default).

#include "meta/MetaFwd.h"
#include "meta/UID.h"

class LanguageRegister : public UID::Generator
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageRegister>)
{
    return "LanguageRegister";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageRegister>();
