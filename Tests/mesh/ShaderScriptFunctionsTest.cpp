// The light-group and shader script functions: the texture keys they build (".d3dtx" dropped only as
// the exact extension, names of 1,024 bytes refused, a resolved texture's own name), light groups
// written back only on change, the lighting group of each mesh instance in the scene or the agent's
// own set, texture overrides and the constant alpha only with a mesh render object, and the
// functions that do nothing.

#include <string>

#include "MeshScriptTestSupport.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "meta/ContainerInstantiations.h"

namespace
{
using SymbolSet = Set<Symbol, std::less<Symbol>>;
using SymbolMap = Map<Symbol, Symbol, std::less<Symbol>>;

class ShaderScriptFunctionsTest : public meshtest::MeshScriptTest
{
protected:
    // The float the agent's set holds under the key, or -999 without one.
    float FloatAt(const std::string& key) const
    {
        const float* value = AgentProps()->GetKeyValue<float>(Symbol(key.c_str()));
        return value != nullptr ? *value : -999.0f;
    }
};

TEST_F(ShaderScriptFunctionsTest, TextureKeysDropOnlyTheExactD3dtxExtension)
{
    struct Case
    {
        const char* argument; // Lua expression
        const char* base;     // the key's base name
    };
    const Case cases[] = {
        {"'Wall.d3dtx'", "wall"},         {"'wall'", "wall"},         {"'WALL.D3DTX'", "wall"},
        {"'wall.png'", "wall.png"},       {"'x.d3dtxz'", "x.d3dtxz"}, {"'a.b.d3dtx'", "a.b"},
        {"'a.d3dtx.png'", "a.d3dtx.png"}, {"'.d3dtx'", ""},           {"12", "12"},
    };
    float value = 0.25f;
    for (const Case& c : cases)
    {
        value += 1.0f;
        Run("ShaderSetMoveU('Hero', " + std::string(c.argument) + ", " + std::to_string(value) + ")");
        EXPECT_EQ(FloatAt(std::string(c.base) + " - Move U"), value) << c.argument;
    }
    EXPECT_EQ(mScriptErrors, 0);
    // "Wall.d3dtx" and "wall" are one key; "wall.png" another.
    Run("ShaderSetMoveU('Hero', 'Wall.d3dtx', 0.5)");
    EXPECT_EQ(FloatAt("wall - Move U"), 0.5f);
    Run("ShaderSetMoveU('Hero', 'wall', 0.75)");
    EXPECT_EQ(FloatAt("Wall - Move U"), 0.75f);
    Run("ShaderSetMoveU('Hero', 'wall.png', 0.5)");
    EXPECT_EQ(FloatAt("wall.png - Move U"), 0.5f);
    EXPECT_EQ(FloatAt("wall - Move U"), 0.75f);
}

TEST_F(ShaderScriptFunctionsTest, EachTransformFunctionWritesItsSuffix)
{
    struct Case
    {
        const char* function;
        const char* suffix;
    };
    const Case cases[] = {{"ShaderSetMoveU", " - Move U"},
                          {"ShaderSetMoveV", " - Move V"},
                          {"ShaderSetScaleU", " - Scale U"},
                          {"ShaderSetScaleV", " - Scale V"},
                          {"ShaderSetRotate", " - Rotate"}};
    const size_t keysBefore = LocalKeys(mAgent->GetRuntimeProps()).size();
    float value = 2.0f;
    for (const Case& c : cases)
    {
        value += 1.0f;
        Run(std::string(c.function) + "('Hero', 'stone.d3dtx', " + std::to_string(value) + ")");
        EXPECT_EQ(FloatAt(std::string("stone") + c.suffix), value) << c.function;
    }
    EXPECT_EQ(LocalKeys(mAgent->GetRuntimeProps()).size(), keysBefore + 5);

    // Hiding writes the negation.
    Run("ShaderHideTexture('Hero', 'stone.d3dtx', true)");
    const bool* visible = AgentProps()->GetKeyValue<bool>(Symbol("stone - Visible"));
    ASSERT_NE(visible, nullptr);
    EXPECT_FALSE(*visible);
    Run("ShaderHideTexture('Hero', 'stone', false)");
    EXPECT_TRUE(*AgentProps()->GetKeyValue<bool>(Symbol("stone - Visible")));
}

TEST_F(ShaderScriptFunctionsTest, NamesOf1024BytesAreNotHashed)
{
    const std::string longest(1023, 'n');
    Run("ShaderSetMoveU('Hero', string.rep('n', 1023), 3)");
    EXPECT_EQ(FloatAt(longest + " - Move U"), 3.0f);
    const std::vector<Symbol> before = LocalKeys(mAgent->GetRuntimeProps());
    Run("ShaderSetMoveU('Hero', string.rep('n', 1024), 4)");
    Run("ShaderHideTexture('Hero', string.rep('n', 1024) .. '.d3dtx', true)");
    EXPECT_EQ(LocalKeys(mAgent->GetRuntimeProps()), before);
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(ShaderScriptFunctionsTest, AResolvedTextureKeysByItsOwnNameWithoutExtension)
{
    CacheTexture("brick.d3dtx", "Brick_Wall.tga");
    Run("ShaderSetScaleV('Hero', StringToSymbol('brick.d3dtx'), 2)");
    EXPECT_EQ(FloatAt("Brick_Wall - Scale V"), 2.0f);
    // A texture that cannot be had: the key is the suffix alone.
    Run("ShaderSetScaleV('Hero', nil, 5)");
    EXPECT_EQ(FloatAt(" - Scale V"), 5.0f);
}

TEST_F(ShaderScriptFunctionsTest, LightGroupsAreWrittenOnlyWhenTheyChange)
{
    const Symbol key("Light Groups");
    Run("LightAddGroup('Hero', 'Lamps')");
    const SymbolSet* groups = SceneProps()->GetKeyValue<SymbolSet>(key);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(*groups, (SymbolSet{Symbol("lamps")}));
    ASSERT_EQ(mScriptOutput.size(), 1u);
    EXPECT_NE(mScriptOutput[0].find("Hero"), std::string::npos);
    EXPECT_NE(mScriptOutput[0].find("Lamps"), std::string::npos);
    Run("LightRemoveGroup('Hero', 'lamps')");
    EXPECT_TRUE(SceneProps()->GetKeyValue<SymbolSet>(key)->empty());
    SceneProps()->RemoveKey(key);

    // A group the class set gives already: nothing written into the scene set.
    mClassProps.GetObject()->SetKeyValue(key, SymbolSet{Symbol("Sun")});
    Run("LightAddGroup('Hero', 'sun')");
    EXPECT_EQ(SceneProps()->FindLocalKeyInfo(key), nullptr);
    // Removing a group that is absent writes nothing either.
    Run("LightRemoveGroup('Hero', 'Moon')");
    EXPECT_EQ(SceneProps()->FindLocalKeyInfo(key), nullptr);
    // Removing a present one writes the set without it; adding another keeps the parents' groups.
    Run("LightRemoveGroup('Hero', 'Sun')");
    ASSERT_NE(SceneProps()->FindLocalKeyInfo(key), nullptr);
    EXPECT_TRUE(SceneProps()->GetKeyValue<SymbolSet>(key)->empty());
    SceneProps()->RemoveKey(key);
    Run("LightAddGroup('Hero', 'Moon')");
    EXPECT_EQ(*SceneProps()->GetKeyValue<SymbolSet>(key), (SymbolSet{Symbol("Sun"), Symbol("Moon")}));
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(ShaderScriptFunctionsTest, LightGroupOfTheMeshInstancesGoesToTheChosenSet)
{
    // Without a mesh render object nothing is written.
    Run("ShaderSetLightGroup('Hero', 'Key')");
    EXPECT_EQ(SceneProps()->FindLocalKeyInfo(Symbol("Render Lighting Groups")), nullptr);

    RenderObject_Mesh* mesh = GiveMesh();
    AddMeshInstance(mesh, "hero_body.d3dmesh");
    AddMeshInstance(mesh, "hero_head.d3dmesh");
    SymbolMap existing;
    existing[Symbol("hero_hat.d3dmesh")] = Symbol("Old");
    mClassProps.GetObject()->SetKeyValue(Symbol("Render Lighting Groups"), existing);

    // Two arguments: the scene set, keeping what the parents held.
    Run("ShaderSetLightGroup('Hero', 'Key')");
    const SymbolMap* scene = SceneProps()->GetKeyValue<SymbolMap>(Symbol("Render Lighting Groups"));
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(SceneProps()->FindLocalKeyInfo(Symbol("Render Lighting Groups")), nullptr);
    const SymbolMap expected{{Symbol("hero_hat.d3dmesh"), Symbol("Old")},
                             {Symbol("hero_body.d3dmesh"), Symbol("Key")},
                             {Symbol("hero_head.d3dmesh"), Symbol("Key")}};
    EXPECT_EQ(*scene, expected);

    // A false third argument: the agent's own set.
    Run("ShaderSetLightGroup('Hero', 'Fill', false)");
    const SymbolMap* own = AgentProps()->GetKeyValue<SymbolMap>(Symbol("Render Lighting Groups"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ((*own).at(Symbol("hero_body.d3dmesh")), Symbol("Fill"));
    EXPECT_EQ(SceneProps()->GetKeyValue<SymbolMap>(Symbol("Render Lighting Groups"))->at(Symbol("hero_body.d3dmesh")),
              Symbol("Key"));
    // The flag is read only from exactly three arguments.
    Run("ShaderSetLightGroup('Hero', 'Rim', false, 1)");
    EXPECT_EQ(SceneProps()->GetKeyValue<SymbolMap>(Symbol("Render Lighting Groups"))->at(Symbol("hero_head.d3dmesh")),
              Symbol("Rim"));
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(ShaderScriptFunctionsTest, TextureOverridesNeedAMeshAndAReplacementThatCanBeHad)
{
    Handle<QXTexture> hGlow = CacheTexture("glow.d3dtx", "glow.d3dtx");
    // No mesh render object: nothing, no error.
    Run("ShaderSwapTexture('Hero', 'skin', 'glow')");
    Run("ShaderOverrideAllTextures('Hero', 'glow')");
    Run("ShaderRestoreAllTextures('Hero')");

    RenderObject_Mesh* mesh = GiveMesh();
    // A replacement that cannot be had overrides nothing.
    Run("ShaderSwapTexture('Hero', 'skin', 'missing')");
    Run("ShaderOverrideAllTextures('Hero', 'missing')");
    EXPECT_TRUE(mesh->mTextureOverrides.empty());
    EXPECT_TRUE(mesh->mTextureKeyOverrides.empty());

    Run("ShaderSwapTexture('Hero', 'skin', 'glow')");
    Run("ShaderOverrideTexture('Hero', 'Eyes.d3dtx', 'glow.d3dtx')");
    ASSERT_EQ(mesh->mTextureOverrides.size(), 2u);
    EXPECT_EQ(mesh->mTextureOverrides.at(Symbol("skin.d3dtx")), hGlow);
    EXPECT_EQ(mesh->mTextureOverrides.at(Symbol("eyes.d3dtx")), hGlow);
    Run("ShaderOverrideAllTextures('Hero', 'glow')");
    ASSERT_EQ(mesh->mTextureKeyOverrides.size(), 1u);
    EXPECT_EQ(mesh->mTextureKeyOverrides.at(0), hGlow);
    Run("ShaderRestoreAllTextures('Hero')");
    EXPECT_TRUE(mesh->mTextureOverrides.empty());
    EXPECT_TRUE(mesh->mTextureKeyOverrides.empty());
}

TEST_F(ShaderScriptFunctionsTest, ConstantAlphaNeedsAMeshAndTheAverageIsOne)
{
    Run("ShaderSetAlphaBuffer('Hero', 0.5)");
    EXPECT_EQ(AgentProps()->GetKeyValue<float>(Symbol("Render Constant Alpha")), nullptr);
    GiveMesh();
    Run("ShaderSetAlphaBuffer('Hero', 0.5)");
    EXPECT_EQ(FloatAt("Render Constant Alpha"), 0.5f);
    EXPECT_EQ(Run("return ShaderGetAverageAlphaBuffer()"), "1");
    EXPECT_EQ(Run("return ShaderGetAverageAlphaBuffer('Hero', 7)"), "1");
}

TEST_F(ShaderScriptFunctionsTest, FunctionsWithoutEffectOrAgentWriteNothingAndRaiseNothing)
{
    GiveMesh();
    const char* const calls[] = {
        "ShaderOverrideLightMapTextures('Hero', 'a', 'b', true)",
        "ShaderOverrideLightMapTexturesInScene('x', 1, nil)",
        "ShaderOverrideLightMapTexture('Hero', 'a', 'b')",
        "ShaderAdjustAlphaBuffer('Hero', 0.5)",
        "ShaderSetRenderScale('Hero', 'a', Vector(1, 2, 3))",
        "ShaderSetToonOutlineColor('Hero', 'a', 1)",
        "ShaderOverrideAllToonOutlineColors('Hero', 1)",
        "ShaderRestoreAllToonOutlineColorsFromTable('Hero')",
        "ShaderRestoreAllTexturesFromTable({})",
        "ShaderSetMoveU('Nobody', 'wall', 1)",
        "ShaderHideTexture('Nobody', 'wall', true)",
        "ShaderSetAlphaBuffer('Nobody', 1)",
        "ShaderSetLightGroup('Nobody', 'g')",
        "LightAddGroup('Nobody', 'g')",
        "LightRemoveGroup(nil, nil)",
        "ShaderSwapTexture(nil, nil, nil)",
        "ShaderRestoreAllTextures(nil)",
        "DbgListShaders('*')",
        "DbgListShaders()",
    };
    const std::vector<Symbol> agentKeys = LocalKeys(mAgent->GetRuntimeProps());
    const std::vector<Symbol> sceneKeys = LocalKeys(SceneProps());
    for (const char* call : calls)
    {
        EXPECT_EQ(Run(std::string("return select('#', ") + call + ")"), "0") << call;
        EXPECT_EQ(LocalKeys(mAgent->GetRuntimeProps()), agentKeys) << call;
        EXPECT_EQ(LocalKeys(SceneProps()), sceneKeys) << call;
    }
    EXPECT_EQ(mScriptErrors, 0);
}
} // namespace
