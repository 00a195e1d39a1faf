#pragma once

// Subtitle: the record of one localised line while it plays. It follows the line's controller once
// a frame, tells the scripts (four callback rings taking the subtitle id) when the line becomes
// audible and quiet again, groups the lines of one chore into a sequence, lets scripts and dialogs
// cut the line short, and hands the line's controller to the text object of the display agent the
// scripts choose. Every subtitle sits in one global list in creation order; its id is unique among
// the living ones. A subtitle of a chore-played line belongs to its controller's object records.
// Main thread only.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/HandleLock.h"

class Agent;
class Callbacks;
class HandleObjectInfo;
class LanguageDB;

class Subtitle : public Periodic, public ListNode<Subtitle, 0>
{
public:
    // Bits of mFlags, set by the line player from the chore resource's flags 0x100 and 0x200.
    enum : uint32_t
    {
        eFlag_BeginsSequence = 0x1,
        eFlag_EndsSequence = 0x2,
    };

    static constexpr int32_t kNoDialogInstance = -1;

    Subtitle();
    // A copy holds its own references and locks on what the original holds and keeps its state,
    // but takes a new id and joins the list: ids stay unique among the living subtitles.
    Subtitle(const Subtitle& other);
    Subtitle& operator=(const Subtitle&) = delete;
    ~Subtitle() override;

    // Set-up with an older line (clears the newer line and its database) or a newer line and the
    // database it came from (may be null).
    void Setup(const Ptr<PlaybackController>& controller, const Handle<LanguageResource>& line);
    void Setup(const Ptr<PlaybackController>& controller, const Handle<LanguageRes>& line, LanguageDB* db);
    // Detaches from the controller held before, then follows this one and reads its dialog instance.
    void DisplayCommon(const Ptr<PlaybackController>& controller);
    // Moves the lock from the database's resource record held before to this one.
    void SetLanguageDBLock(HandleObjectInfo* record);
    // Unbinds the old display agent's text object, binds the new one (null: none).
    void BindDisplayAgent(Agent* agent);
    // Unbinds the display, lets go of the controller and ends what the line had begun.
    void Detach();
    void RequestAdvance() { mbAdvanceRequested = true; }
    Ptr<PlaybackController> GetController() const { return mpController; }

    // Hidden: the line says "Hide Subtitles", or "Is Silent" without the root controller's subtitle
    // rule (0x400000).
    bool IsHidden() const;
    // The line's text without annotations is not empty (the newer line through its database).
    bool HasDisplayableText() const;
    // The line's record through the database it came from (or any loaded one), following aliases;
    // null when the line does not load.
    LanguageRes* FindLine(LanguageDB** ppDB) const;

    void Update() override;

    // ---- The whole list --------------------------------------------------------------------------
    static Subtitle* GetFirst();
    static Subtitle* GetNext(Subtitle* subtitle);
    static int32_t GetCount();
    static Subtitle* FindByID(int32_t id);
    // The first subtitle of the dialog instance whose controller contributes.
    static Subtitle* FindPlayingByDialogInstance(int32_t id);
    // Asks the audible subtitle with the least remaining time (the earlier on a tie) to advance and
    // answers that time; -1 when none is audible.
    static float AdvanceActive();
    // Forgets the sequences in progress (after a scene has opened).
    static void ClearPendingList();
    static bool IsSequencePending(const String& choreName);
    static int32_t GetPendingCount();
    // Detaches every subtitle in list order (script shutdown, before the rings are emptied).
    static void RefreshAll();
    // The next id to be handed out (tests set it to check the wrap).
    static void SetNextID(int32_t id);
    static Callbacks& GetCreateCallbacks();
    static Callbacks& GetDestroyCallbacks();
    static Callbacks& GetBeginSequenceCallbacks();
    static Callbacks& GetEndSequenceCallbacks();

    Ptr<Agent> mpDisplayAgent;
    Ptr<PlaybackController> mpController;
    HandleLock<LanguageResource> mhLanguageResource;
    HandleLock<LanguageRes> mhLanguageRes;
    // The newer database the line was taken from (kept loaded by the lock on its resource record).
    LanguageDB* mpLanguageDB = nullptr;
    HandleObjectInfo* mpLanguageDBInfo = nullptr;
    int32_t mSubtitleID = 0;
    int32_t mDialogInstanceID = kNoDialogInstance;
    bool mbAdvanceRequested = false;
    String mChoreName;
    uint32_t mFlags = 0;
    float mLastContribution = 0.0f;

private:
    static int32_t NextFreeID();
    void Join();
    void BeginSequence();
    void EndSequence();
    void CallRing(Callbacks& ring);
    void OnControllerStopped(PlaybackController* controller);
    void AdvanceNow();
};

// The display agent's text object follows the controller (null: lets go of it). The text layer's
// start fills the slot (text/SubtitleTextDisplay.h); while it is empty a bound agent shows nothing.
using SubtitleTextDisplayHook = void (*)(Agent* agent, PlaybackController* controller);
void SetSubtitleTextDisplayHook(SubtitleTextDisplayHook hook);
void SetSubtitleTextController(Agent* agent, PlaybackController* controller);

constexpr const char* MetaTypeNameOf(MetaTypeTag<Subtitle>)
{
    return "Subtitle";
}
template <>
MetaClassDescription* GetMetaClassDescription<Subtitle>();
