// The input functions that take a mapper, from Lua over a mapper in the object cache: the mapping
// edits and queries (with their argument-count and range rules), activation and handler tables.

#include "InputMapperTestSupport.h"

#include "address/ResourceAddress.h"
#include "app/input/InputScriptFunctions.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

#include <string>
#include <vector>

namespace
{
using inputtest::InputMapperFixture;
using inputtest::InputScriptResult;

class InputMapperScriptFunctions : public InputMapperFixture
{
protected:
    void SetUp() override
    {
        InputMapperFixture::SetUp();
        RegisterInputMapperTypes();
        ASSERT_TRUE(AddInputScriptFunctions());
        BootScripting(false, false);
        static int sRun = 0;
        mName = "imsf_test" + std::to_string(++sRun) + ".imap";
        const ResourceAddress address(Symbol(mName.c_str()), ResourceAddress::eScheme_Locator);
        auto* mapper = new InputMapper();
        mapper->SetName(mName.c_str());
        ObjCacheMgr::Get()->AddObject(address, mapper, GetMetaClassDescription<InputMapper>());
        mhMapper = Handle<InputMapper>(address);
        ASSERT_EQ(mhMapper.GetObject(), mapper);
        Run("m = '" + mName + "'");
    }

    void TearDown() override
    {
        if (InputMapper* mapper = mhMapper.GetObject())
            InputMapper::SetActive(mapper, false);
        mhMapper = Handle<InputMapper>();
        ShutdownScripting();
        RemoveInputScriptFunctions();
        InputMapperFixture::TearDown();
    }

    static std::string Run(const std::string& chunk) { return InputScriptResult(chunk.c_str()); }

    // Every mapping as "code/event/function/override", joined by spaces.
    std::string Mappings() const
    {
        std::string text;
        const InputMapper* mapper = mhMapper.GetObject();
        for (int32_t i = 0; i < mapper->GetMappingCount(); ++i)
        {
            const InputMapper::EventMapping* m = mapper->GetMapping(i);
            text += (i > 0 ? " " : "") + std::to_string(m->mInputCode) + "/" + std::to_string(m->mEvent) + "/" +
                    m->mScriptFunction.c_str() + "/" + std::to_string(m->mControllerIndexOverride);
        }
        return text;
    }

    std::string mName;
    Handle<InputMapper> mhMapper;
};

TEST_F(InputMapperScriptFunctions, AddEventReadsWhatTheArgumentCountSays)
{
    struct Case
    {
        const char* call;
        const char* index;
        const char* added;
    };
    const Case cases[] = {
        {"InputMapperAddEvent(m, 13)", "0", "13/0//-1"},
        {"InputMapperAddEvent(m, 13.9, 1.2)", "1", "13/1//-1"},
        {"InputMapperAddEvent(m, 768, 0, 'OnClick_<AGENT>')", "2", "768/0/OnClick_<AGENT>/-1"},
        {"InputMapperAddEvent(m, 512, 1, 'OnPad', 2)", "3", "512/1/OnPad/2"},
        {"InputMapperAddEvent(m, 512, 1, 'OnPad', 2, 9)", "4", "0/0//-1"},
        {"InputMapperAddEvent(m)", "5", "0/0//-1"},
        {"InputMapperAddEvent('missing_mapper')", "nil", nullptr},
        {"InputMapperAddEvent(nil, 13)", "nil", nullptr},
    };
    std::string expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run(std::string("return tostring(") + c.call + ")"), c.index);
        if (c.added != nullptr)
            expected += (expected.empty() ? "" : " ") + std::string(c.added);
        EXPECT_EQ(Mappings(), expected);
    }
}

TEST_F(InputMapperScriptFunctions, NumbersPastTheIntegerRangeSaturate)
{
    struct Case
    {
        const char* number;
        const char* value;
    };
    const Case cases[] = {
        {"0/0", "0"},           {"math.huge", "2147483647"}, {"-math.huge", "-2147483648"}, {"1e308", "2147483647"},
        {"2^40", "2147483647"}, {"-2^40", "-2147483648"},    {"2^31", "2147483647"},        {"-2^31", "-2147483648"},
        {"-7.9", "-7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        Run("InputMapperClear(m)");
        const std::string v = c.number;
        Run("InputMapperAddEvent(m, " + v + ", " + v + ", 'F', " + v + ")");
        const std::string value = c.value;
        EXPECT_EQ(Mappings(), value + "/" + value + "/F/" + value);
        Run("InputMapperAddEvent(m, 1, 1, 'G', 1) InputMapperSetInput(m, 1, " + v + ") InputMapperSetEvent(m, 1, " + v +
            ")");
        EXPECT_EQ(Mappings(), value + "/" + value + "/F/" + value + " " + value + "/" + value + "/G/1");
    }
}

TEST_F(InputMapperScriptFunctions, TheScriptObjectOfAnotherResourceIsNoMapper)
{
    PropertySet set;
    set.SetKeyValue(Symbol("speed"), 2.0f);
    lua_State* L = GetLuaState();
    PushHandle(L, set.GetHandle());
    lua_setglobal(L, "notMapper");
    EXPECT_EQ(Run("return tostring(InputMapperAddEvent(notMapper, 13, 0, 'F', 1))"), "nil");
    EXPECT_EQ(Run("return tostring(InputMapperGetNumEvents(notMapper))"), "nil");
    EXPECT_EQ(Run("return tostring(InputMapperIsActive(notMapper))"), "false");
    Run("InputMapperSetInput(notMapper, 0, 5) InputMapperClear(notMapper) InputMapperActivate(notMapper)");
    ASSERT_NE(set.GetKeyValue<float>(Symbol("speed")), nullptr);
    EXPECT_EQ(*set.GetKeyValue<float>(Symbol("speed")), 2.0f);
    lua_pushnil(L);
    lua_setglobal(L, "notMapper");
    DeleteScriptObject(FindScriptObject(set.GetHandle().GetHandleObjectInfo()).Get());
}

TEST_F(InputMapperScriptFunctions, SettersEditOneFieldAndIgnoreBadIndexes)
{
    Run("InputMapperAddEvent(m, 13, 0, 'A', -1) InputMapperAddEvent(m, 14, 0, 'B', -1)");
    struct Case
    {
        const char* call;
        const char* mappings;
    };
    const Case cases[] = {
        {"InputMapperSetInput(m, 1, 27)", "13/0/A/-1 27/0/B/-1"},
        {"InputMapperSetEvent(m, 0, 1)", "13/1/A/-1 27/0/B/-1"},
        {"InputMapperSetEventType(m, 1, 2)", "13/1/A/-1 27/2/B/-1"},
        {"InputMapperSetCallback(m, 0, 'A(B(C))')", "13/1/A(B/-1 27/2/B/-1"},
        {"InputMapperSetCallback(m, 1, 'Plain')", "13/1/A(B/-1 27/2/Plain/-1"},
        {"InputMapperSetControllerOverride(m, 0, -5)", "13/1/A(B/-1 27/2/Plain/-1"},
        {"InputMapperSetControllerOverride(m, 1, 3)", "13/1/A(B/-1 27/2/Plain/3"},
        {"InputMapperSetInput(m, 2, 99) InputMapperSetInput(m, -1, 99) InputMapperSetEvent('missing_mapper', 0, 5)",
         "13/1/A(B/-1 27/2/Plain/3"},
        {"InputMapperDeleteEvent(m, 0)", "27/2/Plain/3"},
        {"InputMapperDeleteEvent(m, 4) InputMapperDeleteEvent(m, -1)", "27/2/Plain/3"},
        {"InputMapperClear(m)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_EQ(Mappings(), c.mappings);
    }
}

TEST_F(InputMapperScriptFunctions, GettersAnswerTheFieldsOrNil)
{
    Run("InputMapperAddEvent(m, 768, 1, 'OnClick', 2) InputMapperAddEvent(m, 13, 0, 'OnReturn')");
    struct Case
    {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {"return InputMapperGetNumEvents(m)", "2"},
        {"return string.format('%d %d %s %d', InputMapperGetInput(m, 0), InputMapperGetEventType(m, 0), "
         "InputMapperGetCallback(m, 0), InputMapperGetControllerOverride(m, 0))",
         "768 1 OnClick 2"},
        {"local t = InputMapperGetEventMapping(m, 1) "
         "return string.format('%d %d %s %d', t.input, t.eventType, t.callback, t.controllerOverride)",
         "13 0 OnReturn -1"},
        {"local all = InputMapperGetAllEvents(m) "
         "return #all .. ' ' .. all[1].callback .. ' ' .. all[2].input",
         "2 OnClick 13"},
        {"return tostring(InputMapperGetInput(m, 2)) .. tostring(InputMapperGetEventType(m, -1)) .. "
         "tostring(InputMapperGetCallback(m, 5)) .. tostring(InputMapperGetControllerOverride(m, 2)) .. "
         "tostring(InputMapperGetEventMapping(m, -1))",
         "nilnilnilnilnil"},
        {"return tostring(InputMapperGetNumEvents('missing_mapper')) .. "
         "tostring(InputMapperGetAllEvents('missing_mapper')) .. tostring(InputMapperGetInput('missing_mapper', 0))",
         "nilnilnil"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(Run(c.chunk), c.result);
    }
}

TEST_F(InputMapperScriptFunctions, ActivationIsSeenAtOnceButListedAfterTheNextProcessing)
{
    EXPECT_EQ(Run("return tostring(InputMapperIsActive(m))"), "false");
    Run("InputMapperActivate(m)");
    EXPECT_EQ(Run("return tostring(InputMapperIsActive(m)) .. #InputMapperGetActiveMapperNames()"), "true0");
    InputMapper::ProcessEvents();
    EXPECT_EQ(Run("return table.concat(InputMapperGetActiveMapperNames(), ',')"), mName);
    Run("InputMapperActivate(m, false)");
    EXPECT_EQ(Run("return tostring(InputMapperIsActive(m))"), "false");
    Run("InputMapperActivate(m, true) InputMapperDeactivate(m)");
    EXPECT_EQ(Run("return tostring(InputMapperIsActive(m)) .. tostring(InputMapperIsActive('missing_mapper'))"),
              "falsefalse");
}

TEST_F(InputMapperScriptFunctions, AnActiveMapperHoldsOneLockOnItsRecord)
{
    HandleObjectInfo* info = mhMapper.GetHandleObjectInfo();
    ASSERT_NE(info, nullptr);
    const int32_t unlocked = info->GetLockCount();
    Run("InputMapperActivate(m)");
    EXPECT_EQ(info->GetLockCount(), unlocked + 1);
    Run("InputMapperActivate(m)");
    EXPECT_EQ(info->GetLockCount(), unlocked + 1);
    Run("InputMapperDeactivate(m)");
    EXPECT_EQ(info->GetLockCount(), unlocked);
}

// Sees the lock count of the record while the mapping's delegates run.
struct InputLockWatcher
{
    HandleObjectInfo* record = nullptr;
    std::vector<int32_t> seen;
    void Watch(const InputRawEvent&) { seen.push_back(record->GetLockCount()); }
};

TEST_F(InputMapperScriptFunctions, DispatchLocksTheRecordWhileTheMappingsRun)
{
    InputLockWatcher watcher;
    watcher.record = mhMapper.GetHandleObjectInfo();
    ASSERT_NE(watcher.record, nullptr);
    InputMapper* mapper = mhMapper.GetObject();
    mapper->AddEventCallback(
        13, 0, NewMethodDelegate<InputLockWatcher, const InputRawEvent&>(&watcher, &InputLockWatcher::Watch), -1);
    Run("InputMapperActivate(m)");
    InputMapper::ProcessEvents();
    const int32_t active = watcher.record->GetLockCount();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(watcher.seen, (std::vector<int32_t>{active + 1}));
    EXPECT_EQ(watcher.record->GetLockCount(), active);
    // The cached mapper outlives the watcher.
    mapper->Clear();
}

TEST_F(InputMapperScriptFunctions, TheFirstHandlerActivatesAndTheLastRemovedDeactivates)
{
    Run("InputTestCalls = {} "
        "hA = {OnReturn = function(self, e) table.insert(InputTestCalls, 'A' .. e.code) end} "
        "hB = {OnReturn = function(self, e) table.insert(InputTestCalls, 'B' .. e.code) end} "
        "InputMapperAddEvent(m, 13, 0, 'OnReturn')");
    Run("InputMapperAddHandler(m, nil)");
    EXPECT_FALSE(mhMapper->IsActive());
    Run("InputMapperAddHandler(m, hA) InputMapperAddHandler(m, hB)");
    EXPECT_TRUE(mhMapper->IsActive());
    EXPECT_EQ(mhMapper->GetHandlers().size(), 2u);
    InputMapper::ProcessEvents();
    InputMapper::QueueEvent(13, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    InputMapper::ProcessEvents();
    EXPECT_EQ(Run("return table.concat(InputTestCalls, ' ')"), "A13 B13");

    Run("InputMapperRemoveHandler(m, {}) InputMapperRemoveHandler(m, hA)");
    EXPECT_TRUE(mhMapper->IsActive());
    EXPECT_EQ(mhMapper->GetHandlers().size(), 1u);
    Run("InputMapperRemoveHandler(m, hB)");
    EXPECT_FALSE(mhMapper->IsActive());
    EXPECT_TRUE(mhMapper->GetHandlers().empty());
}

} // namespace
