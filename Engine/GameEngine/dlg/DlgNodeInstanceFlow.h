#pragma once

// The run-time instances of the node kinds that steer a run without playing anything: start,
// text, marker, storyboard and stats pass at once; notes pass; exit ends the run; wait holds the
// run until its conditions pass; logic runs its rule; script runs its text; jump goes to (or
// returns from) another node. Main thread only.

#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgRunExecutor.h"

class ScriptThread;

// Start, Text, Marker, StoryBoard, Stats and Notes: counted and finished in their first step.
class DlgNodeInstancePassThrough : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
};

// The start node passes like the others and, when played, asks for the dialog's preloads from it.
class DlgNodeInstanceStart final : public DlgNodeInstancePassThrough
{
public:
    using DlgNodeInstancePassThrough::DlgNodeInstancePassThrough;
    int32_t Update() override;
};

// Queues the run's exit and waits (an evaluation stops here).
class DlgNodeInstanceExit final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
};

class DlgNodeInstanceWait final : public DlgNodeInstance, public DlgConditionSetInstance
{
public:
    DlgNodeInstanceWait(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode);
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
    void Pause() override { PauseAll(); }
    void Resume() override { ResumeAll(); }
};

// Plays its idle in the run's idle group (stopped when the run ends) and passes.
class DlgNodeInstanceIdle final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
};

class DlgNodeInstanceLogic final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
};

class DlgNodeInstanceScript final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;

private:
    // Starts the text as a script thread whose "self" is the run's user table; null when it does
    // not load or ends at once.
    ScriptThread* StartScript(const String& text);

    ScriptThread* mpThread = nullptr;
};

class DlgNodeInstanceJump final : public DlgNodeInstance
{
public:
    DlgNodeInstanceJump(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode);
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
    // While the target's chain runs below the jump, the node instance that executes there.
    void GetActiveInstance(Ptr<DlgNodeInstance>& out) override;

    Handle<Dlg> GetJumpDialog();
    DlgObjID GetTarget();
    // Whether the target exists in the dialog and, when visibility is obeyed, is visible.
    static bool CanJumpTo(const Handle<Dlg>& dialog, const DlgObjID& target, const Ptr<DlgContext>& context,
                          bool obeyVisibility);

private:
    // Execute-and-return: the target's chain runs as a nested instance, and the jump finishes
    // when it ends (or returns).
    int32_t UpdateOrganized();

    DlgExecutor mExecutor;
};
