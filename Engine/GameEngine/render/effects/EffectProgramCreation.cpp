// The creation of a program's device objects: one job per shader not yet made (reading its bytes
// from the pack stream, then creating the platform shader), and one job per program after them that
// joins each pass's shaders into a platform program. Failed creations are tried again through the
// frames that wait on them, three attempts in all; eviction releases the objects again.

#include "core/diag/Diagnostics.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ScopedLock.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformShader.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/QXEffectCache.h"
#include "streams/DataStream.h"

#include <new>
#include <vector>

namespace
{
// Device jobs that keep their dependency to read its outcome.
constexpr uint32_t kCreationJobFlags = eJobFlag_Device | eJobFlag_StoreDependency;

class QXEffectCacheCreateShaderJob : public Job
{
public:
    QXEffectCacheCreateShaderJob(QXEffectCache* cache, QXEffectShader* shader, const JobKey& key)
        : Job(kCreationJobFlags, 1, key), mpCache(cache), mpShader(shader)
    {
    }
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    QXEffectCache* mpCache;
    QXEffectShader* mpShader;
};

Job* QXEffectCacheCreateShaderJob::Execute(JobWorker*)
{
    JobScheduler* scheduler = JobScheduler::Get();
    int32_t result = eJobState_Failed;
    GFXPlatformShader* created = nullptr;
    const auto* read =
        scheduler != nullptr && !dependency.IsEmpty() && scheduler->GetState(dependency) == eJobState_Success
            ? static_cast<const DataStreamOp*>(scheduler->GetResult(dependency))
            : nullptr;
    if (read != nullptr && read->mpBuffer != nullptr && read->mProcessed == mpShader->mSize)
    {
        const int32_t token = BeginDeviceObjectCreation();
        created = CreatePlatformShader(mpShader->mStage, static_cast<const uint8_t*>(read->mpBuffer), read->mProcessed);
        EndDeviceObjectCreation(token);
        // A record the device refused the shader object of draws nothing: the creation failed.
        if (created != nullptr && created->mpShader == nullptr)
        {
            DeletePlatformShader(created);
            created = nullptr;
        }
        result = created != nullptr ? eJobState_Success : eJobState_OutOfMemory;
    }
    {
        mpCache->ProgramLock().Enter();
        ScopedLock lock(&mpCache->ProgramLock());
        mpShader->mpPlatformShader = created;
        mpShader->mJob.Release();
    }
    SetState(result);
    return nullptr;
}

class QXEffectCacheCreateProgramJob : public Job
{
public:
    QXEffectCacheCreateProgramJob(QXEffectCache* cache, QXEffectProgram* program, const JobKey& key)
        : Job(kCreationJobFlags, 1, key), mpCache(cache), mpProgram(program)
    {
    }
    Job* Execute(JobWorker* worker) override;
    void* GetResult() override { return nullptr; }

private:
    QXEffectCache* mpCache;
    QXEffectProgram* mpProgram;
};

Job* QXEffectCacheCreateProgramJob::Execute(JobWorker*)
{
    JobScheduler* scheduler = JobScheduler::Get();
    int32_t state = eJobState_Success;
    if (scheduler != nullptr && !dependency.IsEmpty())
        state = scheduler->GetState(dependency);
    if (state == eJobState_Success && !mpProgram->IsCompute())
    {
        for (uint32_t i = 0; i < mpProgram->mPassCount; ++i)
        {
            QXEffectPass& pass = mpProgram->mpPasses[i];
            GFXPlatformShader* stages[3] = {};
            for (int slot = 0; slot < 3; ++slot)
                if (pass.mpShaders[slot] != nullptr)
                    stages[slot] = pass.mpShaders[slot]->mpPlatformShader;
            const int32_t token = BeginDeviceObjectCreation();
            pass.mpPlatformProgram = CreatePlatformProgram(stages[0], stages[1], stages[2]);
            EndDeviceObjectCreation(token);
            if (pass.mpPlatformProgram == nullptr)
            {
                state = eJobState_OutOfMemory;
                break;
            }
        }
    }
    {
        mpCache->ProgramLock().Enter();
        ScopedLock lock(&mpCache->ProgramLock());
        mpCache->SetProgramState(mpProgram,
                                 state == eJobState_Success ? eEffectProgramState_Ready : eEffectProgramState_Failed);
    }
    if (state == eJobState_Success)
    {
        // Under the "Effects" trace, named as the missing ones are: which programs a run made.
        const QXEffectVariantSet& set = *mpProgram->mpSet;
        const EffectFeatureKey features = EffectFeatureKey::FromParts(set.mStaticSet, mpProgram->mDynamicSet);
        char name[256];
        BuildEffectMacroName(name, sizeof(name), set.mEffectType, features, set.mQuality, set.mMaterialKey, false,
                             nullptr);
        EngineLog(LogLevel::Diagnostic, "Effects",
                  "Created effect program %s: type %d features %08X %08X %08X quality %d\n", name,
                  int32_t{set.mEffectType}, features.mWords[0], features.mWords[1], features.mWords[2],
                  int32_t{set.mQuality});
    }
    SetState(state);
    return nullptr;
}

// The program's completion after its creation job: the owner has stored the outcome; nothing else.
void AfterProgramCreation(void*) {}
} // namespace

JobHandleBase QXEffectCache::StartShaderJob(QXEffectProgram* program, QXEffectShader* shader, float deadline,
                                            int32_t priority)
{
    // A program takes one reference per shader use until it is released: a retry after a failure
    // already holds them.
    if ((program->mFlags & QXEffectProgram::kHoldsShaderReferences) == 0)
        shader->mRefCount.fetch_add(1, std::memory_order_acq_rel);
    JobScheduler* scheduler = JobScheduler::Get();
    if (shader->mpPlatformShader == nullptr && shader->mJob.IsEmpty() && scheduler != nullptr && program->mpPackStream)
    {
        DataStreamOp op;
        op.mOffset = shader->mOffset;
        op.mSize = shader->mSize;
        op.mPriority = priority > 0 ? eDataStreamPriority_Default : eDataStreamPriority_Low;
        op.mDeadline = deadline;
        JobHandleBase read = program->mpPackStream->AsyncRead(op);
        auto* job = new (std::nothrow) QXEffectCacheCreateShaderJob(this, shader, JobKey{priority, deadline, 0});
        if (job != nullptr)
            shader->mJob = scheduler->EnqueueJob(read, job);
    }
    else if (!shader->mJob.IsEmpty() && scheduler != nullptr)
        scheduler->RaisePriority(shader->mJob, priority, deadline);
    return shader->mpPlatformShader != nullptr ? JobHandleBase() : shader->mJob;
}

JobHandleBase QXEffectCache::StartProgramJobs(QXEffectProgram* program, float deadline, int32_t priority)
{
    JobScheduler* scheduler = JobScheduler::Get();
    // One wait per shader the passes name: the list is as long as the passes need, not a fixed size.
    std::vector<JobHandleBase> pending;
    pending.reserve(program->IsCompute() ? program->mPassCount : size_t{3} * program->mPassCount);
    auto start = [&](QXEffectShader* shader) {
        if (shader == nullptr)
            return;
        JobHandleBase handle = StartShaderJob(program, shader, deadline, priority);
        if (!handle.IsEmpty() && scheduler != nullptr && !scheduler->IsComplete(handle))
            pending.push_back(std::move(handle));
    };
    for (uint32_t i = 0; i < program->mPassCount; ++i)
    {
        if (program->IsCompute())
            start(program->mpComputePasses[i].mpShader);
        else
            for (QXEffectShader* shader : program->mpPasses[i].mpShaders)
                start(shader);
    }
    program->mFlags |= QXEffectProgram::kHoldsShaderReferences;
    auto* job = new (std::nothrow) QXEffectCacheCreateProgramJob(this, program, JobKey{priority, deadline, 0});
    if (job == nullptr)
        return JobHandleBase();
    JobHandleBase dependency;
    std::vector<Job*> jobs;
    jobs.reserve(pending.size());
    for (const JobHandleBase& handle : pending)
        for (int32_t k = 0; k < handle.GetJobCount(); ++k)
            jobs.push_back(handle.GetJobs()[k]);
    if (!jobs.empty())
        dependency.SetJobs(jobs.data(), static_cast<int32_t>(jobs.size()));
    return scheduler->EnqueueJob(dependency, job);
}

JobHandleBase QXEffectCache::QueueProgramCreation(QXEffectProgram* program, float deadline, int32_t priority)
{
    if (JobScheduler::Get() == nullptr)
        return JobHandleBase(); // nothing can make it: the program stays as it is
    if (program->mState != eEffectProgramState_Creating)
        SetProgramState(program, eEffectProgramState_Creating);
    JobHandleBase handle = StartProgramJobs(program, deadline, priority);
    program->AssignJob(handle, &AfterProgramCreation, program);
    return handle;
}

JobHandleBase QXEffectCache::RequestProgram(QXEffectProgram* program, float deadline, int32_t priority,
                                            RenderFrameUpdateList* list)
{
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    JobHandleBase result;
    // In lockstep a worker making the program whenever it is asked for would put its device calls
    // anywhere among the render thread's: the frame's application makes it, at one place of its pass.
    if (program->mState == eEffectProgramState_Released && list != nullptr && RenderThread::IsLockstep())
    {
        if (list->AddApplyCallback(&QXEffectCache::CreateWhenApplied, program))
            return result;
        result = QueueProgramCreation(program, deadline, priority);
    }
    else if (program->mState == eEffectProgramState_Released)
        result = QueueProgramCreation(program, deadline, priority);
    else if (!program->IsIdle())
        program->RaisePriority(priority, deadline).Release();
    if (list != nullptr && (!program->IsIdle() || program->GetStatus() != 0))
        list->AddBufferCreation(program, &QXEffectCache::RetryCreation, this);
    return result;
}

int32_t QXEffectCache::CreateWhenApplied(uint32_t, void* data)
{
    auto* program = static_cast<QXEffectProgram*>(data);
    QXEffectCache* cache = Get();
    if (program == nullptr || cache == nullptr)
        return 1;
    JobHandleBase handle;
    {
        cache->mProgramLock.Enter();
        ScopedLock lock(&cache->mProgramLock);
        // Asked for twice in the frame, or made meanwhile: one creation.
        if (program->mState == eEffectProgramState_Released)
            handle = cache->QueueProgramCreation(program, 0.0f, 1);
    }
    // The render thread holds here until the workers have made it: none of its own calls comes
    // in between.
    if (!handle.IsEmpty())
        program->Wait();
    return 1;
}

bool QXEffectCache::RetryCreation(JobOwnerBase* creation, void* data)
{
    auto* program = static_cast<QXEffectProgram*>(creation);
    auto* cache = static_cast<QXEffectCache*>(data);
    if (program == nullptr || cache == nullptr)
        return false;
    cache->mProgramLock.Enter();
    ScopedLock lock(&cache->mProgramLock);
    if (program->mState != eEffectProgramState_Failed && program->mState != eEffectProgramState_Released)
        return false;
    if (program->mFailedAttempts >= kMaxCreationAttempts)
    {
        char name[128];
        const QXEffectVariantSet& set = *program->mpSet;
        BuildEffectMacroName(name, sizeof(name), set.mEffectType, EffectFeatureKey::FromParts(0, program->mDynamicSet),
                             set.mQuality, set.mMaterialKey, false, nullptr);
        EngineLog(LogLevel::Ordinary, "Render", "Effect %s failed creation after %d attempts.\n", name,
                  int32_t{program->mFailedAttempts});
        return false;
    }
    JobHandleBase handle = cache->QueueProgramCreation(program, FrameTimer::GetGameClock(), 0);
    return !program->IsIdle();
}

void QXEffectCache::ReleaseProgramObjects(QXEffectProgram* program)
{
    const bool heldReferences = (program->mFlags & QXEffectProgram::kHoldsShaderReferences) != 0;
    program->mFlags &= ~QXEffectProgram::kHoldsShaderReferences;
    auto release = [&](QXEffectShader* shader) {
        if (shader == nullptr || !heldReferences)
            return;
        if (shader->mRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        mProgramLock.Enter();
        ScopedLock lock(&mProgramLock);
        if (shader->mpPlatformShader == nullptr)
            return;
        // Input layouts are keyed by their vertex shader: they go with it.
        if (shader->mStage == 0)
            mInputLayouts.RemoveInputLayoutsOfShader(shader->mpPlatformShader);
        DeletePlatformShader(shader->mpPlatformShader);
        shader->mpPlatformShader = nullptr;
    };
    for (uint32_t i = 0; i < program->mPassCount; ++i)
    {
        if (program->IsCompute())
        {
            release(program->mpComputePasses[i].mpShader);
            continue;
        }
        QXEffectPass& pass = program->mpPasses[i];
        DeletePlatformProgram(pass.mpPlatformProgram);
        pass.mpPlatformProgram = nullptr;
        for (QXEffectShader* shader : pass.mpShaders)
            release(shader);
    }
}
