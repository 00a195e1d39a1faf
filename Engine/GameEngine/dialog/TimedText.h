#pragma once

// TimedText: how an exchange without a chore plays. Line by line, each line of the exchange is
// shown as a subtitle on a controller of its own for a time taken from its text (the larger of
// "Timed Text Min Seconds" and "Timed Text Seconds Per Letter" times its bytes without annotations)
// or for its voice's length, whose sound plays; the speaker's line animation plays on the same
// controller. Lines spoken by action actors are left out. After the last line the dialog
// instance's current item is done and the timed text finishes; the dialog UI deletes it at its
// next update. In chore mode (switched on for the rest of the process by UseCreateChores) one
// generated chore plays instead, and its end finishes the timed text.
//
// Only the dialog UI makes timed texts; it owns and deletes them. Main thread only.

#include <cstdint>
#include <vector>

#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Chore;
class LanguageResource;
class Subtitle;
class TimedTextLines;

class TimedText : public Periodic
{
public:
    // The controller record holding the generated chore, the generated chore's priority and the
    // flag its controller carries.
    static constexpr const char* kGeneratedChoreRecordName = "TimedText-generated chore";
    static constexpr int32_t kGeneratedChorePriority = 9900;
    static constexpr uint32_t kGeneratedChoreControllerFlag = 0x400000;

    // Builds the timed text of the dialog instance for the lines (null: an exchange without lines),
    // in the mode the switch is in now.
    TimedText(int32_t dialogInstanceID, const TimedTextLines* lines);
    ~TimedText() override;
    TimedText(const TimedText&) = delete;
    TimedText& operator=(const TimedText&) = delete;

    // Starts the next line (or, in chore mode, finishes) when the last one ended.
    void Update() override;
    // The delegate of the line's or the generated chore's controller: the next update advances.
    void OnControllerStopped(PlaybackController* controller);
    // The current subtitle is asked to advance, the generated chore completes, and the lines still
    // listed are dropped.
    void Cancel();
    // Cancel for every timed text of the dialog UI's list that belongs to the dialog instance.
    static void OnDialogEnded(int32_t dialogInstanceID);

    // Plays the line's animation on the agent that speaks it (the speaker's agent name, through
    // the chore agent remap) with the controller; false without that agent's animation manager or
    // a loadable animation.
    static bool PlayLineAnimation(LanguageResource& line, const Ptr<PlaybackController>& controller);

    // Chore mode for every timed text made from now on; it is never switched off.
    static void UseCreateChores() { sbCreateChores = true; }
    static bool IsCreatingChores() { return sbCreateChores; }

    // What a timed text does when its last line ended: the dialog instance's current item is done.
    // The dialog manager installs the handler (it skips ids that no longer run); empty: nothing.
    using ItemDoneHandler = void (*)(int32_t dialogInstanceID);
    static void SetItemDoneHandler(ItemDoneHandler handler);

    int32_t GetDialogInstanceID() const { return mDialogInstanceID; }
    bool IsFinished() const { return mbFinished; }
    // The generated chore's controller; null line by line.
    Ptr<PlaybackController> GetController() const { return mpChoreController; }
    // Line by line: the controller and subtitle of the current line, the lines when built and
    // still listed, and the positions of the first and last lines with text (-1: none).
    const Ptr<PlaybackController>& GetLineController() const { return mpController; }
    Subtitle* GetSubtitle() const { return mpSubtitle; }
    int32_t GetNumLines() const { return mNumLines; }
    int32_t GetNumLinesLeft() const { return static_cast<int32_t>(mLangResources.size()); }
    int32_t GetFirstTextIndex() const { return mFirstTextIndex; }
    int32_t GetLastTextIndex() const { return mLastTextIndex; }

private:
    void StartLineByLine(const TimedTextLines* lines);
    void StartChore(const TimedTextLines* lines);
    void StartNextLine();
    void FinishItem();
    static Handle<Chore> BuildChore(const TimedTextLines* lines);

    static bool sbCreateChores;

    Ptr<PlaybackController> mpController;
    Subtitle* mpSubtitle = nullptr;
    // Front first; an empty handle is a line that did not resolve.
    std::vector<Handle<LanguageResource>> mLangResources;
    int32_t mNumLines = 0;
    bool mbAdvance = false;
    int32_t mDialogInstanceID = -1;
    // Built in chore mode (the switch may be turned on while a timed text plays line by line).
    bool mbChoreMode = false;
    int32_t mFirstTextIndex = -1;
    int32_t mLastTextIndex = -1;
    bool mbFinished = false;
    Ptr<PlaybackController> mpChoreController;
};
