#include "text/TextScriptFunctions.h"

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/SaturatingConvert.h"
#include "core/math/Vector2.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "text/LegacyText.h"
#include "text/LegacyTextLayout.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Module.h"

#include "lua.hpp"

#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// The agent of argument 1; a script error names the function when there is none.
Agent* AgentArgument(lua_State* L, const char* function)
{
    Agent* agent = GetAgentFromLua(L, 1);
    if (agent == nullptr)
        LogScriptError(L, "%s: argument 1 names no agent", function);
    return agent;
}

// The text object of an agent: its legacy one when it has one, else its markup one; at most one
// of the two is set.
struct TextObjects
{
    RenderObject_Text* mpLegacy = nullptr;
    RenderObject_Text2* mpMarkup = nullptr;

    explicit operator bool() const { return mpLegacy != nullptr || mpMarkup != nullptr; }
};

// The agent's text object, the legacy kind asked first; a script error when the agent has neither.
TextObjects TextObjectArgument(lua_State* L, const char* function)
{
    TextObjects text;
    Agent* agent = AgentArgument(L, function);
    if (agent == nullptr)
        return text;
    text.mpLegacy = RenderObject_Text::Find(agent);
    if (text.mpLegacy == nullptr)
        text.mpMarkup = Text2Module::Find(agent);
    if (!text)
        LogScriptError(L, "%s: agent '%s' has no text object", function, agent->GetName().c_str());
    return text;
}

// The agent's legacy text object for the functions only it answers; a script error otherwise.
RenderObject_Text* LegacyTextObjectArgument(lua_State* L, const char* function)
{
    const TextObjects text = TextObjectArgument(L, function);
    if (text.mpMarkup != nullptr)
        LogScriptError(L, "%s: agent '%s' has only a markup text object", function,
                       text.mpMarkup->mpAgent ? text.mpMarkup->mpAgent->GetName().c_str() : "");
    return text.mpLegacy;
}

// A number argument; false with a script error for anything else.
bool NumberArgument(lua_State* L, int index, const char* function, float& out)
{
    if (lua_type(L, index) != LUA_TNUMBER)
    {
        LogScriptError(L, "%s: argument %d is not a number", function, index);
        return false;
    }
    out = LuaReadNumber(L, index);
    return true;
}

// Writes the key of the agent's property set (made at the end of its write chain when missing);
// its callbacks fire only when the value changes.
template <class T>
void WriteAgentKey(Agent* agent, const Symbol& key, const T& value)
{
    PropertySet* props = agent->GetAgentProps();
    if (props == nullptr)
        return;
    PropertySet* owner = props;
    if (PropertySet::KeyInfo* info = props->FindKeyInfo(key, PropertySet::eFind_Create, &owner))
        info->SetValue(owner, &value, GetMetaClassDescription<T>());
}

// WriteAgentKey for a text the caller no longer needs: it moves into the key, and value is left
// with the key's former text (or as it was, when the key had to copy it).
void ExchangeAgentKey(Agent* agent, const Symbol& key, String& value)
{
    PropertySet* props = agent->GetAgentProps();
    if (props == nullptr)
        return;
    PropertySet* owner = props;
    if (PropertySet::KeyInfo* info = props->FindKeyInfo(key, PropertySet::eFind_Create, &owner))
        info->ExchangeValue(owner, &value, GetMetaClassDescription<String>(),
                            [](void* pA, void* pB) { static_cast<String*>(pA)->swap(*static_cast<String*>(pB)); });
}

// The key's value through the parents when it holds exactly type T, else null.
template <class T>
const T* ReadAgentKey(Agent* agent, const Symbol& key)
{
    PropertySet* props = agent->GetAgentProps();
    return props != nullptr ? props->GetKeyValue<T>(key) : nullptr;
}

// ---- settings through the property set ----------------------------------------------------------

struct TextKeyFunction
{
    const char* mName;
    const char* mKey;
};

// A function's key, hashed once: a script sets the same keys many times a frame.
template <const TextKeyFunction& F>
const Symbol& KeySymbol()
{
    static const Symbol sKey(F.mKey);
    return sKey;
}

// The setters and getters share their shape by value type; the table below gives each its key.
constexpr TextKeyFunction kTextSetString{"TextSet", "Text String"};
constexpr TextKeyFunction kTextEnableBackground{"TextEnableBackground", "Text Background"};
constexpr TextKeyFunction kTextSetBackgroundColor{"TextSetBackgroundColor", "Text Background Color"};
constexpr TextKeyFunction kTextSetColor{"TextSetColor", "Text Color"};
constexpr TextKeyFunction kTextSetKerning{"TextSetKerning", "Text Kerning"};
constexpr TextKeyFunction kTextSetMinWidth{"TextSetMinWidth", "Text Min Width"};
constexpr TextKeyFunction kTextSetScale{"TextSetScale", "Text Scale"};
constexpr TextKeyFunction kTextSetWidth{"TextSetWidth", "Text Width"};
constexpr TextKeyFunction kTextGetString{"TextGet", "Text String"};
constexpr TextKeyFunction kTextGetBackgroundColor{"TextGetBackgroundColor", "Text Background Color"};
constexpr TextKeyFunction kTextGetMinWidth{"TextGetMinWidth", "Text Min Width"};

// The text a setter reads from its argument, kept from call to call: it moves into the key, and the
// key's former text comes back in its place, so that a script setting texts over and over reuses
// blocks instead of allocating one a set. A block longer than this is let go after its set, so that
// one long text holds no memory; all of it goes when the functions do.
constexpr size_t kKeptTextArgumentBytes = 4096;

String& TextArgumentBuffer()
{
    static String sText;
    return sText;
}

template <const TextKeyFunction& F>
int luaTextSetText(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    String& value = TextArgumentBuffer();
    const bool bText = agent != nullptr && LuaReadText(L, 2, value);
    if (agent != nullptr && !bText)
        LogScriptError(L, "%s: argument 2 is not text", F.mName);
    lua_settop(L, 0);
    if (!bText)
        return 0;
    // The text is the key's before any callback can run (a callback may set a text again, through
    // this same buffer); the buffer keeps the former text's block for the next set.
    ExchangeAgentKey(agent, KeySymbol<F>(), value);
    if (TextArgumentBuffer().capacity() > kKeptTextArgumentBytes)
        TextArgumentBuffer() = String();
    return 0;
}

template <const TextKeyFunction& F>
int luaTextSetBool(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    const bool value = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (agent != nullptr)
        WriteAgentKey(agent, KeySymbol<F>(), value);
    return 0;
}

template <const TextKeyFunction& F>
int luaTextSetNumber(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    float value = 0.0f;
    const bool bNumber = agent != nullptr && NumberArgument(L, 2, F.mName, value);
    lua_settop(L, 0);
    if (bNumber)
        WriteAgentKey(agent, KeySymbol<F>(), value);
    return 0;
}

template <const TextKeyFunction& F>
int luaTextSetColorKey(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    // A colour that cannot be read stays opaque black (the reader reports it).
    Color value{0.0f, 0.0f, 0.0f, 1.0f};
    if (agent != nullptr)
        GetColorFromLua(L, 2, value);
    lua_settop(L, 0);
    if (agent != nullptr)
        WriteAgentKey(agent, KeySymbol<F>(), value);
    return 0;
}

template <const TextKeyFunction& F>
int luaTextGetText(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    lua_settop(L, 0);
    const String* value = agent != nullptr ? ReadAgentKey<String>(agent, KeySymbol<F>()) : nullptr;
    if (value != nullptr)
        lua_pushlstring(L, value->c_str(), value->size());
    else
        lua_pushnil(L);
    return 1;
}

template <const TextKeyFunction& F>
int luaTextGetNumber(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    lua_settop(L, 0);
    const float* value = agent != nullptr ? ReadAgentKey<float>(agent, KeySymbol<F>()) : nullptr;
    if (value != nullptr)
        lua_pushnumber(L, *value);
    else
        lua_pushnil(L);
    return 1;
}

template <const TextKeyFunction& F>
int luaTextGetColorKey(lua_State* L)
{
    Agent* agent = AgentArgument(L, F.mName);
    lua_settop(L, 0);
    const Color* value = agent != nullptr ? ReadAgentKey<Color>(agent, KeySymbol<F>()) : nullptr;
    if (value != nullptr)
        PushColor(L, *value);
    else
        lua_pushnil(L);
    return 1;
}

// 1, 2 and 3 are written as given, any other value as 0.
template <class EnumT>
int TextSetAlignment(lua_State* L, const char* function, const char* key)
{
    Agent* agent = AgentArgument(L, function);
    float number = 0.0f;
    const bool bNumber = agent != nullptr && NumberArgument(L, 2, function, number);
    lua_settop(L, 0);
    if (!bNumber)
        return 0;
    const int32_t asked = SaturatingFloatToInt32(number);
    EnumT value{};
    value.mVal = asked >= 1 && asked <= 3 ? asked : 0;
    WriteAgentKey(agent, Symbol(key), value);
    return 0;
}

int luaTextSetHorizAlign(lua_State* L)
{
    return TextSetAlignment<EnumHTextAlignmentType>(L, "TextSetHorizAlign", "Text Alignment Horizontal");
}

int luaTextSetVertAlign(lua_State* L)
{
    return TextSetAlignment<EnumVTextAlignmentType>(L, "TextSetVertAlign", "Text Alignment Vertical");
}

int luaTextSetFont(lua_State* L)
{
    Agent* agent = AgentArgument(L, "TextSetFont");
    Handle<Font> font;
    if (agent != nullptr)
        GetHandleFromLua(font, L, 2);
    lua_settop(L, 0);
    if (agent == nullptr)
        return 0;
    const Font* object = font.GetObject();
    if (object == nullptr)
    {
        LogScriptError(L, "TextSetFont: argument 2 gives no font");
        return 0;
    }
    // Its glyph pages stay in use while a text shows it.
    object->RequestResident();
    WriteAgentKey(agent, Symbol("Text Font"), font);
    return 0;
}

int luaTextRenderEmptyChars(lua_State* L)
{
    const bool on = LuaReadBool(L, 1);
    lua_settop(L, 0);
    SetRenderEmptyCharacters(on);
    return 0;
}

int luaTextRefreshRenderedText(lua_State* L)
{
    lua_settop(L, 0);
    const int32_t frame = FrameTimer::GetFrameNumber();
    SetTextRefreshFrame(frame);
    SetText2RefreshFrame(frame);
    return 0;
}

// ---- paging and measuring through the text object -----------------------------------------------

void PushIntegerOrNil(lua_State* L, bool bValue, int32_t value)
{
    if (bValue)
        lua_pushinteger(L, value);
    else
        lua_pushnil(L);
}

int luaTextGetNumPages(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetNumPages");
    lua_settop(L, 0);
    int32_t pages = 0;
    if (text.mpLegacy != nullptr)
        pages = text.mpLegacy->GetNumPages();
    else if (text.mpMarkup != nullptr)
        pages = text.mpMarkup->GetNumPages();
    PushIntegerOrNil(L, static_cast<bool>(text), pages);
    return 1;
}

int luaTextGetCurPage(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetCurPage");
    lua_settop(L, 0);
    int32_t page = 0;
    if (text.mpLegacy != nullptr)
        page = text.mpLegacy->GetCurPage();
    else if (text.mpMarkup != nullptr)
        page = text.mpMarkup->GetCurPage();
    PushIntegerOrNil(L, static_cast<bool>(text), page);
    return 1;
}

// The page start array after laying the text out; `last` is the highest page index answered
// (the page count for starts, whose extra entry ends the text, one less for ends).
int TextPageBound(lua_State* L, const char* function, bool bEnd)
{
    RenderObject_Text* text = LegacyTextObjectArgument(L, function);
    float number = 0.0f;
    const bool bNumber = text != nullptr && NumberArgument(L, 2, function, number);
    lua_settop(L, 0);
    if (!bNumber)
    {
        lua_pushnil(L);
        return 1;
    }
    const int32_t pages = text->GetNumPages();
    const std::vector<int32_t>& starts = text->mLayout.mPageStarts;
    const int32_t page = SaturatingFloatToInt32(number);
    const int32_t last = bEnd ? pages - 1 : pages;
    const int32_t entry = bEnd ? page + 1 : page;
    if (page < 0 || page > last || entry >= static_cast<int32_t>(starts.size()))
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, bEnd ? starts[entry] - 1 : starts[entry]);
    return 1;
}

int luaTextGetPageStart(lua_State* L)
{
    return TextPageBound(L, "TextGetPageStart", false);
}

int luaTextGetPageEnd(lua_State* L)
{
    return TextPageBound(L, "TextGetPageEnd", true);
}

int luaTextSetCurPage(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextSetCurPage");
    float number = 0.0f;
    const bool bNumber = text && NumberArgument(L, 2, "TextSetCurPage", number);
    lua_settop(L, 0);
    if (!bNumber)
        return 0;
    const int32_t page = SaturatingFloatToInt32(number);
    // The page range comes from the laid-out text.
    if (text.mpLegacy != nullptr)
    {
        text.mpLegacy->GetNumPages();
        text.mpLegacy->SetCurPage(page);
    }
    else
    {
        text.mpMarkup->GetNumPages();
        text.mpMarkup->SetCurPage(page);
    }
    return 0;
}

// Both kinds first take the page their controller reached, then move the controller on.
template <class TextObject>
bool AdvanceTextPage(TextObject& text)
{
    text.SetCurPage(text.GetPageAtControllerTime());
    return text.AdvancePage();
}

int luaTextAdvancePage(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextAdvancePage");
    lua_settop(L, 0);
    bool bAdvanced = false;
    if (text.mpLegacy != nullptr)
        bAdvanced = AdvanceTextPage(*text.mpLegacy);
    else if (text.mpMarkup != nullptr)
        bAdvanced = AdvanceTextPage(*text.mpMarkup);
    lua_pushboolean(L, bAdvanced ? 1 : 0);
    return 1;
}

// The optional text of argument 2: true with it in `out` when one is given.
bool OptionalTextArgument(lua_State* L, String& out)
{
    return lua_gettop(L) >= 2 && !lua_isnil(L, 2) && LuaReadText(L, 2, out);
}

// The extents' size of the markup object's current text or of the given text.
Vector2 MarkupTextSize(RenderObject_Text2& text, const String* given)
{
    Vector2 low(0.0f, 0.0f);
    Vector2 high(0.0f, 0.0f);
    if (given != nullptr)
        text.MeasureText(*given, low, high);
    else
        text.GetExtents(low, high);
    return Vector2(high.x - low.x, high.y - low.y);
}

int luaTextGetHeight(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetHeight");
    String given;
    const bool bGiven = OptionalTextArgument(L, given);
    lua_settop(L, 0);
    float height = 0.0f;
    if (text.mpLegacy != nullptr)
        height = std::fabs(bGiven ? text.mpLegacy->GetHeight(given) : text.mpLegacy->GetHeight());
    else if (text.mpMarkup != nullptr)
        height = MarkupTextSize(*text.mpMarkup, bGiven ? &given : nullptr).y;
    lua_pushnumber(L, height);
    return 1;
}

int luaTextGetWidth(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetWidth");
    String given;
    const bool bGiven = OptionalTextArgument(L, given);
    lua_settop(L, 0);
    float width = 0.0f;
    if (text.mpLegacy != nullptr)
        width = std::fabs(bGiven ? text.mpLegacy->GetWidth(given) : text.mpLegacy->GetWidth());
    else if (text.mpMarkup != nullptr)
        width = MarkupTextSize(*text.mpMarkup, bGiven ? &given : nullptr).x;
    lua_pushnumber(L, width);
    return 1;
}

// The laid-out lines of the shown or the given text; 0 lines without a font.
int32_t TextObjectLines(RenderObject_Text* text, const String* given, std::vector<String>& lines)
{
    if (given == nullptr)
        return text->GetLines(lines);
    const Font* font = text->GetFont();
    if (font == nullptr)
        return 0;
    return text->mLayout.LayoutLines(*font, std::string_view(given->c_str(), given->size()), &lines);
}

void MarkupTextLines(RenderObject_Text2& text, const String* given, std::vector<String>& lines)
{
    DCArray<String> laid;
    if (given != nullptr)
        text.GetLines(*given, laid);
    else
        text.GetLines(laid);
    lines.reserve(static_cast<size_t>(laid.GetSize()));
    for (int32_t i = 0; i < laid.GetSize(); ++i)
        lines.push_back(laid[i]);
}

int luaTextGetLines(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetLines");
    String given;
    const bool bGiven = OptionalTextArgument(L, given);
    lua_settop(L, 0);
    if (!text)
    {
        lua_pushnil(L);
        return 1;
    }
    std::vector<String> lines;
    if (text.mpLegacy != nullptr)
        TextObjectLines(text.mpLegacy, bGiven ? &given : nullptr, lines);
    else
        MarkupTextLines(*text.mpMarkup, bGiven ? &given : nullptr, lines);
    lua_createtable(L, static_cast<int>(lines.size()), 0);
    int index = 1;
    for (const String& line : lines)
    {
        lua_pushlstring(L, line.c_str(), line.size());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int luaTextGetNumLines(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextGetNumLines");
    String given;
    const bool bGiven = OptionalTextArgument(L, given);
    lua_settop(L, 0);
    int32_t count = 0;
    if (text.mpLegacy != nullptr)
        count = bGiven ? text.mpLegacy->GetNumLines(given) : text.mpLegacy->GetNumLines();
    else if (text.mpMarkup != nullptr)
        count = bGiven ? text.mpMarkup->GetNumLines(given) : text.mpMarkup->GetNumLines();
    lua_pushinteger(L, count);
    return 1;
}

int luaTextGetLineHeight(lua_State* L)
{
    RenderObject_Text* text = LegacyTextObjectArgument(L, "TextGetLineHeight");
    lua_settop(L, 0);
    lua_pushnumber(L, text != nullptr ? text->GetLineHeight() : 0.0f);
    return 1;
}

// Only the markup text object keeps extents; an agent without one answers two origins.
int luaTextGetExtents(lua_State* L)
{
    Agent* agent = AgentArgument(L, "TextGetExtents");
    lua_settop(L, 0);
    Vector2 low(0.0f, 0.0f);
    Vector2 high(0.0f, 0.0f);
    if (RenderObject_Text2* text = Text2Module::Find(agent))
        text->GetExtents(low, high);
    PushVector2(L, low);
    PushVector2(L, high);
    return 2;
}

// ---- the reveal controller ----------------------------------------------------------------------

int luaTextSetPlaybackController(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextSetPlaybackController");
    Ptr<PlaybackController> controller;
    if (text)
    {
        Ptr<ScriptObject> object = lua_istable(L, 2) ? GetScriptObjectFromLua(L, 2, true) : Ptr<ScriptObject>();
        if (object)
            controller = static_cast<PlaybackController*>(
                object->GetTypedObject(L, GetMetaClassDescription<PlaybackController>()));
        if (!controller)
            LogScriptError(L, "TextSetPlaybackController: argument 2 is not a controller");
    }
    lua_settop(L, 0);
    if (!controller)
        return 0;
    if (text.mpLegacy != nullptr)
        text.mpLegacy->SetPlaybackController(controller.Get());
    else if (text.mpMarkup != nullptr)
        text.mpMarkup->SetPlaybackController(controller.Get());
    return 0;
}

int luaTextCreatePlaybackController(lua_State* L)
{
    const TextObjects text = TextObjectArgument(L, "TextCreatePlaybackController");
    lua_settop(L, 0);
    Agent* agent = text.mpLegacy != nullptr   ? text.mpLegacy->mpAgent.Get()
                   : text.mpMarkup != nullptr ? text.mpMarkup->mpAgent.Get()
                                              : nullptr;
    if (agent == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
    {
        LogScriptError(L, "TextCreatePlaybackController: no controller is free");
        lua_pushnil(L);
        return 1;
    }
    controller->SetLength(0.0f);
    const String name = String("ScriptTextPBC_") + agent->GetName();
    controller->SetName(Symbol(name.c_str()));
    if (text.mpLegacy != nullptr)
        text.mpLegacy->SetPlaybackController(controller.Get());
    else
        text.mpMarkup->SetPlaybackController(controller.Get());
    ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kTextScriptFunctionEntries[] = {
    {"TextGetExtents", &luaTextGetExtents},
    {"TextRefreshRenderedText", &luaTextRefreshRenderedText},
    {"TextGetLineHeight", &luaTextGetLineHeight},
    {"TextGetNumLines", &luaTextGetNumLines},
    {"TextGetLines", &luaTextGetLines},
    {"TextCreatePlaybackController", &luaTextCreatePlaybackController},
    {"TextSetPlaybackController", &luaTextSetPlaybackController},
    {"TextGetWidth", &luaTextGetWidth},
    {"TextGetHeight", &luaTextGetHeight},
    {"TextAdvancePage", &luaTextAdvancePage},
    {"TextSetCurPage", &luaTextSetCurPage},
    {"TextGetPageEnd", &luaTextGetPageEnd},
    {"TextGetPageStart", &luaTextGetPageStart},
    {"TextGetCurPage", &luaTextGetCurPage},
    {"TextGetNumPages", &luaTextGetNumPages},
    {"TextSetVertAlign", &luaTextSetVertAlign},
    {"TextSetHorizAlign", &luaTextSetHorizAlign},
    {"TextSetWidth", &luaTextSetNumber<kTextSetWidth>},
    {"TextSetScale", &luaTextSetNumber<kTextSetScale>},
    {"TextSetMinWidth", &luaTextSetNumber<kTextSetMinWidth>},
    {"TextGetMinWidth", &luaTextGetNumber<kTextGetMinWidth>},
    {"TextSetKerning", &luaTextSetNumber<kTextSetKerning>},
    {"TextSetFont", &luaTextSetFont},
    {"TextSetColor", &luaTextSetColorKey<kTextSetColor>},
    {"TextSetBackgroundColor", &luaTextSetColorKey<kTextSetBackgroundColor>},
    {"TextGetBackgroundColor", &luaTextGetColorKey<kTextGetBackgroundColor>},
    {"TextEnableBackground", &luaTextSetBool<kTextEnableBackground>},
    {"TextSet", &luaTextSetText<kTextSetString>},
    {"TextGet", &luaTextGetText<kTextGetString>},
    {"TextRenderEmptyChars", &luaTextRenderEmptyChars},
};

const ScriptFunctionCategory kTextScriptFunctions = {
    26, nullptr, kTextScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kTextScriptFunctionEntries) / sizeof(kTextScriptFunctionEntries[0]))};
} // namespace

bool ContributeTextScriptFunctions()
{
    return AddScriptFunctionContribution(kTextScriptFunctions);
}

void RemoveTextScriptFunctions()
{
    RemoveScriptFunctionContribution(kTextScriptFunctions);
    TextArgumentBuffer() = String();
}
