#include "script/lua/LuaValueConversionHooks.h"

namespace
{
struct LuaValueConversionTable
{
    const LuaValueConversionRow* pRows = nullptr;
    int32_t count = 0;
};

LuaValueConversionTable& LuaValueConversionRowsInUse()
{
    static LuaValueConversionTable table;
    return table;
}
} // namespace

void SetLuaValueConversions(const LuaValueConversionRow* pRows, int32_t count)
{
    LuaValueConversionTable& table = LuaValueConversionRowsInUse();
    table.pRows = count > 0 ? pRows : nullptr;
    table.count = table.pRows != nullptr ? count : 0;
}

const LuaValueConversionRow* FindLuaValueConversion(const MetaClassDescription* pType)
{
    if (pType == nullptr)
        return nullptr;
    const LuaValueConversionTable& table = LuaValueConversionRowsInUse();
    for (int32_t i = 0; i < table.count; ++i)
        if (table.pRows[i].getType() == pType)
            return &table.pRows[i];
    return nullptr;
}
