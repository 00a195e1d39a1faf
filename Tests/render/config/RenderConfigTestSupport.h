#pragma once

// Shared fixture of the render configuration tests: a preferences set installed as the global one
// with the renderer's values bound to it, the scene slots counting their calls, a platform feature
// mask of the tests' choosing and no render feature table left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderSceneHooks.h"

struct RenderConfigSceneCalls
{
    std::vector<uint32_t> renderFlags;
    std::vector<uint32_t> lightInvalidations;
    int32_t textLayoutInvalidations = 0;
};

RenderConfigSceneCalls& GetRenderConfigSceneCalls();

// The platform feature bits this back end sets with its swap chain.
inline constexpr int32_t kRenderConfigBackEndFeatureBits[] = {0, 1, 2, 5, 6, 7, 8, 9, 13, 17, 18, 19, 20};

class RenderConfigTest : public ::testing::Test
{
public:
    // Sets the platform feature mask to the back end's bits, without the ones listed.
    static void SetBackEndFeaturesWithout(std::initializer_list<int32_t> missing);
    // Stores the value under the key and delivers the key callbacks.
    template <class T>
    void SetPref(const char* key, const T& value)
    {
        mPrefs.SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

protected:
    void SetUp() override;
    void TearDown() override;

    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
};
