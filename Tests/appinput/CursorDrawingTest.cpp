// What the frame's cursor drawing takes from the cursors: the source the cursors fill at their
// start (each visible cursor's roll-over check, its place, look and image, the first cursor's image
// as the default), and the play mode drawing them as the application's render listener.

#include "GameWindowTestSupport.h"

#include "core/memory/LinearHeap.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/frame/DebugDraw.h"
#include "resources/HandleObjectInfo.h"
#include "scene/render/ApplicationRenderListener.h"

#include <vector>

namespace
{
using inputtest::GameWindowFixture;

class CursorDrawingTest : public GameWindowFixture
{
protected:
    void TearDown() override
    {
        for (const Handle<QXTexture>& handle : mTextures)
            if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
            {
                void* texture = record->GetObject();
                record->SetObject(nullptr);
                GetMetaClassDescription<QXTexture>()->Delete(texture);
            }
        mTextures.clear();
        GameWindowFixture::TearDown();
    }

    // A texture held in memory by its record, as a loaded one is.
    Handle<QXTexture> LoadedTexture(const char* name)
    {
        Handle<QXTexture> handle = Handle<QXTexture>::HandleFromName(Symbol(name));
        HandleObjectInfo* record = handle.GetHandleObjectInfo();
        if (record != nullptr && record->GetObject() == nullptr)
        {
            record->SetObject(GetMetaClassDescription<QXTexture>()->New());
            mTextures.push_back(handle);
        }
        return handle;
    }

    std::vector<Handle<QXTexture>> mTextures;
};

TEST_F(CursorDrawingTest, TheSourceGivesEachVisibleCursorsPlaceLookAndImage)
{
    const RenderCursorSource& source = GetRenderCursorSource();
    ASSERT_NE(source.getCount, nullptr);
    ASSERT_NE(source.prepare, nullptr);
    while (GetCursorCount() < 3)
        CreateCursors();
    EXPECT_EQ(source.getCount(), 3);

    Cursor* first = GetCursor(0);
    Cursor* second = GetCursor(1);
    first->mhTexture = LoadedTexture("cursor_drawing_first.d3dtx");
    first->SetVisible(true);
    second->SetVisible(true);
    second->mPosition = PixelPosition{40, 30};
    second->mOffsetX = 2.0f;
    second->mOffsetY = 5.0f;
    second->mSize = 20.0f;
    second->mColor = Color(0.5f, 0.25f, 0.125f, 1.0f);

    RenderCursorState state;
    ASSERT_TRUE(source.prepare(1, state));
    const PixelPosition device = second->GetDevicePosition();
    EXPECT_EQ(state.mX, device.x);
    EXPECT_EQ(state.mY, device.y);
    EXPECT_EQ(state.mHotSpotX, 2.0f);
    EXPECT_EQ(state.mHotSpotY, 5.0f);
    EXPECT_EQ(state.mSize, 20.0f);
    EXPECT_EQ(state.mColor.g, 0.25f);
    // No image of its own: the first cursor's is the default.
    EXPECT_EQ(state.mpTexture, nullptr);
    EXPECT_EQ(state.mpDefaultTexture, first->mhTexture.GetObject());
    ASSERT_NE(state.mpDefaultTexture, nullptr);

    second->mhTexture = LoadedTexture("cursor_drawing_second.d3dtx");
    ASSERT_TRUE(source.prepare(1, state));
    EXPECT_EQ(state.mpTexture, second->mhTexture.GetObject());

    // Hidden or missing cursors are not drawn.
    EXPECT_FALSE(source.prepare(2, state));
    EXPECT_FALSE(source.prepare(7, state));
    EXPECT_FALSE(source.prepare(-1, state));

    ShutdownCursors();
    EXPECT_EQ(GetRenderCursorSource().getCount, nullptr);
    EXPECT_EQ(GetRenderCursorSource().prepare, nullptr);
    InitCursors();
}

TEST_F(CursorDrawingTest, PreparingAVisibleCursorRunsItsRolloverCheck)
{
    Agent* agent = MakeAgent("Rolled");
    ASSERT_NE(agent, nullptr);
    Cursor* cursor = GetFirstCursor();
    RenderCursorState state;

    // Hidden: the check does not run, the agent stays.
    cursor->mRolloverAgent = agent;
    EXPECT_FALSE(GetRenderCursorSource().prepare(0, state));
    EXPECT_EQ(cursor->GetRolloverAgent(), agent);

    // Visible over nothing pickable: it rolls off the agent.
    cursor->SetVisible(true);
    EXPECT_TRUE(GetRenderCursorSource().prepare(0, state));
    EXPECT_EQ(cursor->GetRolloverAgent(), nullptr);
}

int32_t gPrepared = 0;
int32_t CountingCount()
{
    return 2;
}
bool CountingPrepare(int32_t, RenderCursorState&)
{
    ++gPrepared;
    return false;
}

TEST_F(CursorDrawingTest, ThePlayModeDrawsTheCursorsOfEveryBuiltFrameWhileItIsActive)
{
    OpenWindow();
    ASSERT_NE(GameWindow::Get(), nullptr);
    GameWindow_GameMode* modes = GameWindow::Get()->GetGameMode();
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->GetActiveIndex(), GameWindow_GameMode::eMode_Play);

    GetRenderCursorSource() = RenderCursorSource{&CountingCount, &CountingPrepare};
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    RenderFrameGraph graph(heap, 3, nullptr);
    RenderSceneRecord* record = graph.AddEmptySceneRecord();
    ASSERT_NE(record, nullptr);
    ApplicationRenderFrame frame;
    frame.mpFinalViewportView = graph.AddView(*record, RenderViewParams{});
    frame.mpFinalFullView = graph.AddView(*record, RenderViewParams{});
    frame.mFrameNumber = 3;

    gPrepared = 0;
    CallApplicationRenderListener(frame);
    EXPECT_EQ(gPrepared, 2);
    // Outside a frame the overlay has no view to draw into.
    GameWindow::Get()->DrawModeOverlay();
    EXPECT_EQ(gPrepared, 2);

    // The system-message mode draws no cursors; back in play they are drawn again.
    modes->SetActiveMode(GameWindow_GameMode::eMode_SystemMessage);
    CallApplicationRenderListener(frame);
    EXPECT_EQ(gPrepared, 2);
    modes->SetActiveMode(GameWindow_GameMode::eMode_Play);
    CallApplicationRenderListener(frame);
    EXPECT_EQ(gPrepared, 4);

    // A window that goes takes its listener with it.
    GameWindow_WTL::Destroy();
    CallApplicationRenderListener(frame);
    EXPECT_EQ(gPrepared, 4);
    InitCursors();
}
} // namespace
