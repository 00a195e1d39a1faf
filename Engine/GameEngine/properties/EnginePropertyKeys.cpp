#include "properties/EnginePropertyKeys.h"

#include "core/hashing/CRC64Constant.h"

namespace PropertyTexts
{
const String RuntimeVisible("Runtime: Visible");
const String Selectable("Selectable");
const String Chore("Chore");
const String Chorecording("Chorecording");
const String BodyAccent("BodyAccent");
const String FaceAccent("FaceAccent");
const String Intensity("Intensity");
const String LookAt("LookAt");
const String GroupVisible("Group - Visible");
const String VarnholtServerCohort("Varnholt Server Cohort");
const String DefaultServiceAddress("https://services.varnholt.invalid/api");
} // namespace PropertyTexts

namespace PropertyKeys
{
// Constant-initialised: the checksums are computed by the compiler, not by a static constructor.
#define PROPERTY_KEY(Identifier, Text, Group) constinit const Symbol Identifier(CRC64LowerCaseConstant(Text));
#include "properties/EnginePropertyKeyList.inl"
#undef PROPERTY_KEY
} // namespace PropertyKeys

namespace
{
const EnginePropertyKeyRow kEnginePropertyKeyRows[] = {
#define PROPERTY_KEY(Identifier, Text, Group) {Text, EnginePropertyKeyGroup::Group, &PropertyKeys::Identifier},
#include "properties/EnginePropertyKeyList.inl"
#undef PROPERTY_KEY
};
} // namespace

const EnginePropertyKeyRow* GetEnginePropertyKeyRows(size_t& count)
{
    count = sizeof(kEnginePropertyKeyRows) / sizeof(kEnginePropertyKeyRows[0]);
    return kEnginePropertyKeyRows;
}

Symbol PerLanguageKey(const Symbol& base, const char* pLanguageCode)
{
    Symbol key = base;
    key.Concat(" ");
    key.Concat(pLanguageCode);
    return key;
}
