#include "app/input/Cursors.h"

#include "app/input/RawMice.h"
#include "app/window/GameWindow.h"
#include "render/frame/DebugDraw.h"
#include "resources/HandleTypeSupport.h"
#include "scene/SceneScriptHooks.h"
#include "scene/agent/Agent.h"
#include "scene/render/RenderView.h"
#include "script/host/ScriptManager.h"

#include "lua.hpp"

#include <memory>
#include <vector>

namespace
{

struct CursorList
{
    std::vector<std::unique_ptr<Cursor>> cursors;
    bool bMultiple = false;
};

CursorList& Cursors()
{
    static CursorList sList;
    return sList;
}

PixelPosition RenderViewOffset()
{
    const RenderViewArea view = GetRenderView();
    return PixelPosition{view.mOffsetX, view.mOffsetY};
}

// A global script function called with the agent, as a new script thread.
void CallCursorAgentCallback(const String& name, Agent* agent)
{
    lua_State* L = GetLuaState();
    if (L == nullptr || name.empty() || !lua_checkstack(L, 3))
        return;
    int function = 0;
    if (!ScriptManager::PushGlobalFunction(name.c_str(), function))
    {
        lua_settop(L, function - 1);
        return;
    }
    if (!PushAgentScriptObject(L, agent))
        lua_pushnil(L);
    ScriptManager::CallFunction(L, function);
}

template <class T>
void ReadCursorKey(PropertySet* props, const char* key, T& field)
{
    if (const T* value = props->GetKeyValue<T>(Symbol(key)))
        field = *value;
}

// The frame's cursor drawing: a visible cursor's roll-over check, then what it is drawn with.
int32_t RenderCursorCount()
{
    return GetCursorCount();
}

bool PrepareRenderCursor(int32_t index, RenderCursorState& state)
{
    Cursor* cursor = GetCursor(index);
    if (cursor == nullptr || !cursor->IsVisible())
        return false;
    cursor->CheckRollover();
    const PixelPosition device = cursor->GetDevicePosition();
    state.mX = device.x;
    state.mY = device.y;
    state.mHotSpotX = cursor->mOffsetX;
    state.mHotSpotY = cursor->mOffsetY;
    state.mSize = cursor->mSize;
    state.mColor = cursor->mColor;
    state.mpTexture = cursor->mhTexture.GetObject();
    const Cursor* first = GetFirstCursor();
    state.mpDefaultTexture = first != nullptr ? first->mhTexture.GetObject() : nullptr;
    return true;
}

} // namespace

CursorRolloverHooks& GetCursorRolloverHooks()
{
    static CursorRolloverHooks sHooks;
    return sHooks;
}

void Cursor::EnableMultiple(bool enable)
{
    Cursors().bMultiple = enable;
}

bool Cursor::IsMultipleEnabled()
{
    return Cursors().bMultiple;
}

PixelPosition Cursor::GetDevicePosition() const
{
    const PixelPosition offset = RenderViewOffset();
    return PixelPosition{mPosition.x - offset.x, mPosition.y - offset.y};
}

void Cursor::SetPosition(PixelPosition client)
{
    if (client == GetDevicePosition())
        return;
    const PixelPosition offset = RenderViewOffset();
    mPosition = PixelPosition{client.x + offset.x, client.y + offset.y};
    if (GameWindow* window = GameWindow::Get())
        window->SetCursorPosition(mIndex, client);
}

Vector2 Cursor::GetScreenPosition() const
{
    if (GameWindow::Get() == nullptr)
        return Vector2(0.0f, 0.0f);
    const PixelPosition client = GetDevicePosition();
    return PixelPosToScreenPos(client.x, client.y);
}

void Cursor::Set(const Handle<PropertySet>& props)
{
    mhDefaultProps = props;
    mhProps = mhDefaultProps;
    ApplyPrefs();
}

void Cursor::ApplyPrefs()
{
    PropertySet* props = mhProps.GetObject();
    if (props == nullptr)
        return;
    ReadCursorKey(props, "Cursor Size", mSize);
    ReadCursorKey(props, "Cursor Offset X", mOffsetX);
    ReadCursorKey(props, "Cursor Offset Y", mOffsetY);
    ReadCursorKey(props, "Cursor Color", mColor);
    const Handle<QXTexture>* texture = props->GetKeyValue<Handle<QXTexture>>(Symbol("Cursor Texture"));
    mhTexture = texture != nullptr ? *texture : Handle<QXTexture>();
}

void Cursor::ClearHandles()
{
    mhDefaultProps = Handle<PropertySet>();
    mhProps = Handle<PropertySet>();
    mhTexture = Handle<QXTexture>();
}

Agent* Cursor::GetRolloverAgent() const
{
    return mRolloverAgent.Get();
}

void Cursor::RollOn(Agent* agent)
{
    const CursorRolloverHooks& hooks = GetCursorRolloverHooks();
    Handle<PropertySet> rolloverProps;
    if (agent == nullptr || hooks.findRollover == nullptr || !hooks.findRollover(agent, rolloverProps))
        return;
    mRolloverAgent = agent;
    if (!mRolledOnCallback.empty())
    {
        CallCursorAgentCallback(mRolledOnCallback, agent);
        return;
    }
    mhProps = rolloverProps;
    if (mhProps.GetObject() != nullptr)
        ApplyPrefs();
    else
        mhProps = mhDefaultProps;
}

void Cursor::RollOff()
{
    Agent* agent = mRolloverAgent.Get();
    if (agent == nullptr)
        return;
    if (!mRolledOffCallback.empty())
        CallCursorAgentCallback(mRolledOffCallback, agent);
    else
    {
        mhProps = mhDefaultProps;
        ApplyPrefs();
    }
    mRolloverAgent = nullptr;
}

void Cursor::CheckRollover()
{
    if (!mbVisible)
        return;
    const PixelPosition client = GetDevicePosition();
    Agent* picked = FindAgentAtScreenPos(client.x, client.y, true, nullptr);
    if (picked != nullptr && picked != mRolloverAgent.Get())
    {
        RollOff();
        RollOn(picked);
    }
    else if (picked == nullptr)
        RollOff();
}

void InitCursors()
{
    if (Cursors().cursors.empty())
        CreateCursors();
    RenderCursorSource& source = GetRenderCursorSource();
    source.getCount = &RenderCursorCount;
    source.prepare = &PrepareRenderCursor;
}

void ShutdownCursors()
{
    GetRenderCursorSource() = RenderCursorSource();
    Cursors().cursors.clear();
    Cursors().bMultiple = false;
}

Cursor* CreateCursors()
{
    CursorList& list = Cursors();
    list.cursors.push_back(std::make_unique<Cursor>(static_cast<int32_t>(list.cursors.size())));
    return list.cursors.back().get();
}

int32_t GetCursorCount()
{
    return static_cast<int32_t>(Cursors().cursors.size());
}

Cursor* GetCursor(int32_t index)
{
    return index >= 0 && index < GetCursorCount() ? Cursors().cursors[static_cast<size_t>(index)].get() : nullptr;
}

Cursor* GetFirstCursor()
{
    return GetCursor(0);
}

PixelPosition GetCursorPosition(int32_t index)
{
    const Cursor* cursor = GetCursor(index);
    return cursor != nullptr ? cursor->GetDevicePosition() : PixelPosition();
}

Vector2 GetNormalizedCursorPosition(int32_t index)
{
    const Cursor* cursor = GetCursor(index);
    return cursor != nullptr ? cursor->GetScreenPosition() : Vector2(0.0f, 0.0f);
}

void UpdateCursorPositions()
{
    const GameWindow* window = GameWindow::Get();
    if (window == nullptr)
        return;
    const PixelPosition offset = RenderViewOffset();
    const int32_t pointers = window->GetCursorCount();
    for (int32_t i = 0; i < pointers; ++i)
    {
        Cursor* cursor = GetCursor(window->GetCursorId(i));
        if (cursor == nullptr || !cursor->mbEnabled)
            continue;
        const PixelPosition client = window->GetCursorPosition(i);
        cursor->mPosition = PixelPosition{client.x + offset.x, client.y + offset.y};
    }
}

void CheckCursorRollovers()
{
    for (const std::unique_ptr<Cursor>& cursor : Cursors().cursors)
        cursor->CheckRollover();
}

void ResetRolloverStatus()
{
    for (const std::unique_ptr<Cursor>& cursor : Cursors().cursors)
        cursor->ResetRolloverStatus();
}

void ClearRolloverCallbacks()
{
    for (const std::unique_ptr<Cursor>& cursor : Cursors().cursors)
    {
        cursor->mRolledOnCallback.clear();
        cursor->mRolledOffCallback.clear();
    }
}
