// In render-thread lockstep a frame's request for a program not yet made does not start its
// creation jobs at once (a worker would then make it wherever it happened to run, among the render
// thread's calls): the frame's update list makes it when the render thread applies the frame, and
// the application returns with it made. Free-running, the request starts the creation at once.

#include "EffectCacheFixture.h"

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"

namespace effect_cache_lockstep_test
{
using ShaderPackWriter::Pack;

class EffectCacheLockstepTest : public EffectCacheFixture
{
protected:
    void SetUp() override
    {
        EffectCacheFixture::SetUp();
        Pack pack;
        pack.shaders = {VertexShader(), PixelShader()};
        pack.programs = {GraphicsProgram(0, 0, 0, -1)};
        ASSERT_TRUE(Load(pack));
    }
    void TearDown() override
    {
        RenderThread::SetLockstep(false);
        EffectCacheFixture::TearDown();
    }
    static bool VertexShaderMade(const QXEffectProgram& program)
    {
        const QXEffectShader* shader = program.mpPasses[0].mpShaders[0];
        return shader != nullptr && shader->mpPlatformShader != nullptr;
    }
};

TEST_F(EffectCacheLockstepTest, TheFramesApplicationMakesTheProgramItAskedFor)
{
    RenderThread::SetLockstep(true);
    LinearHeap heap(64 * 1024, -1, eMiscAlloc);
    RenderFrameUpdateList list(&heap, nullptr, 5, 0);
    QXEffectProgram* program = QXEffectCache::GetProgram(&list, 5, 0, 0, 0, 0);
    ASSERT_NE(program, nullptr);
    // Asked for twice in the frame: still one creation, at the application.
    ASSERT_EQ(QXEffectCache::GetProgram(&list, 5, 0, 0, 0, 0), program);
    EXPECT_EQ(program->mState, eEffectProgramState_Released) << "the creation started at the request";
    EXPECT_TRUE(program->IsIdle());
    EXPECT_FALSE(VertexShaderMade(*program));
    EXPECT_EQ(list.GetCreationWaits().GetCount(), 0);
    RenderFrameFailedMemory failed;
    EXPECT_EQ(list.Apply(failed, eRenderFrameApply_Force, 5, 0), eRenderFrameApply_Done);
    EXPECT_EQ(program->mState, eEffectProgramState_Ready);
    EXPECT_TRUE(VertexShaderMade(*program));
    EXPECT_EQ(list.GetApplyCallbacks().GetCount(), 0);
}

TEST_F(EffectCacheLockstepTest, FreeRunningTheRequestStartsTheCreationAtOnce)
{
    LinearHeap heap(64 * 1024, -1, eMiscAlloc);
    RenderFrameUpdateList list(&heap, nullptr, 5, 0);
    QXEffectProgram* program = QXEffectCache::GetProgram(&list, 5, 0, 0, 0, 0);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->mState, eEffectProgramState_Released);
    EXPECT_EQ(list.GetApplyCallbacks().GetCount(), 0);
    program->Wait();
    EXPECT_EQ(program->mState, eEffectProgramState_Ready);
    EXPECT_TRUE(VertexShaderMade(*program));
}
} // namespace effect_cache_lockstep_test
