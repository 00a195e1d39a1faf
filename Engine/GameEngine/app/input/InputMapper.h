#pragma once

// The input mapper: the single road by which input reaches game scripts. Every input source (window
// messages, pads, the cursor code, scripts) queues raw events; once per frame ProcessEvents polls
// the devices, tracks the agent under the first cursor and hands every queued event to every active
// mapper, oldest activation first. A mapper holds event mappings: when this code arrives with this
// event type, call this script function (or its handler tables' method of that name) and its engine
// delegates.
//
// A mapper is inactive (in no list), pending (activated since the last ProcessEvents) or active.
// Main thread only: window messages, the frame and script functions all run there.

#include "app/input/InputDevicePoll.h"
#include "containers/DCArray.h"
#include "core/object/Callbacks.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class Agent;
class HandleObjectInfo;
class InputMapper;

// One queued input event.
struct InputRawEvent
{
    int32_t mKey = 0;  // engine input code
    int32_t mType = 0; // event type
    float mX = 0.0f;   // normalised position, or the axis values of a stick or trigger
    float mY = 0.0f;
    int32_t mController = -1;
    // When set, only this mapper receives the event.
    InputMapper* mpTarget = nullptr;
    WeakPtr<Agent> mAgent;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<InputRawEvent>)
{
    return "InputMapper::RawEvent";
}
// Its numbers (app/input/InputRawEventDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<InputRawEvent>();

// What ProcessEvents asks of the devices, the cursors and the picking; the input start-up fills
// it, tests fill their own. An empty slot does nothing (no pad, no cursor, no agent).
struct InputFrameSources
{
    // Step 1: the pads, the raw mice and the cursor positions.
    void (*pollDevices)() = nullptr;
    // Whether a game window exists (roll-over needs one).
    bool (*hasGameWindow)() = nullptr;
    // The first cursor's client pixel position.
    bool (*getFirstCursorPixel)(int32_t& x, int32_t& y) = nullptr;
    // The game-selectable agent at a client pixel, or null.
    Agent* (*findAgentAtPixel)(int32_t x, int32_t y) = nullptr;
    // A client pixel as a normalised position.
    void (*pixelToScreen)(int32_t x, int32_t y, float& outX, float& outY) = nullptr;
};
InputFrameSources& GetInputFrameSources();

// What an input pass reads before it knows whether it has any work: the sources, and whether
// anything was switched, activated or queued since the last pass that found nothing (set wherever
// input is switched, a mapper waits to join the active list or an event is queued; cleared by the
// pass that finds none). While it is clear the queue is empty and, with input enabled, no mapper
// waits. Apart from the mapper's lists so that the check of an empty frame can be inlined into the
// pass's caller; on one line. Written by the input mapper alone (the sources through
// GetInputFrameSources).
struct alignas(64) InputPassGate
{
    InputFrameSources sources;
    bool bMayHaveWork = false;
};
extern constinit InputPassGate gInputPassGate;

class InputMapper
{
public:
    struct EventMapping
    {
        int32_t mInputCode = 0;
        int32_t mEvent = 0;
        String mScriptFunction;
        // The global's registry reference (0: not resolved); one per resolved "<AGENT>" text. Not
        // stored; a copy starts unresolved, a move takes the references along.
        int32_t mScriptFunctionRef = 0;
        std::vector<std::pair<String, int32_t>> mAgentFunctionRefs;
        // The engine delegates, not stored. Kept on the heap so that a ring a dispatch is calling
        // stays where it is while the array of mappings grows or closes a gap.
        std::unique_ptr<Callbacks> mpCallbacks = std::make_unique<Callbacks>();
        int32_t mControllerIndexOverride = -1;

        EventMapping() = default;
        // The stored fields only: no references, no delegates.
        EventMapping(const EventMapping& other);
        EventMapping& operator=(const EventMapping& other);
        EventMapping(EventMapping&& other) noexcept;
        EventMapping& operator=(EventMapping&& other) noexcept;
        ~EventMapping();
        // Lets go of every cached script reference.
        void ReleaseReferences();
        // Releases the references and drops the delegates (a ring being called is kept until the
        // dispatch is over).
        void Discard();
    };

    // Events queued while a pass dispatches, beyond which the pass drops them (a handler that
    // queues an event for every event it gets would otherwise never end the frame).
    static constexpr int32_t kMaxEventsQueuedDuringDispatch = 1024;
    // Longest function name SetMappingCallback keeps.
    static constexpr size_t kMaxCallbackTextLength = 999;

    InputMapper() = default;
    // Copies the name and the mappings (without their references or delegates); the copy is inactive.
    InputMapper(const InputMapper& other);
    InputMapper& operator=(const InputMapper&) = delete;
    ~InputMapper();

    // --- The queue --------------------------------------------------------------------------------
    // Platform codes go through the platform input mapper; engine codes are queued while input is
    // enabled, for the mapper in the target slot only when it holds one. The slot is cleared.
    static void QueueEvent(int32_t code, int32_t event, float x, float y, Agent* pAgent, int32_t controller,
                           InputMapper** ppTarget);
    // Polls the devices, then runs the pass if there may be work. The empty frame's part is inline
    // (a call saved in every frame's input step); the rest is out of line.
    static void ProcessEvents()
    {
        const InputPassGate& gate = gInputPassGate;
        // The engine's own poll is called directly: comparing the slot with it is a branch that goes
        // the same way every frame, where a call through the slot would be an indirect call into a
        // function that only calls three others.
        if (gate.sources.pollDevices == &PollInputDevices) [[likely]]
            PollInputDevices();
        else if (gate.sources.pollDevices != nullptr)
            gate.sources.pollDevices();
        // No window to check the roll-over in and nothing switched, activated or queued since the
        // last pass that found nothing: the pass has no more to do.
        if (gate.bMayHaveWork || gate.sources.hasGameWindow != nullptr) [[unlikely]]
            ProcessPendingWork();
    }
    static void DispatchEvent(InputMapper* pMapper, const InputRawEvent& event);

    static void SetInputEnabled(bool enabled);
    static bool IsInputEnabled();
    static int32_t GetQueuedEventCount();
    static const InputRawEvent* GetQueuedEvent(int32_t index);
    static Agent* GetRolloverAgent();
    // Forgets the agent under the cursor: the next pass sees the agent there as newly entered.
    static void ForgetRolloverAgent();

    // --- Activation -------------------------------------------------------------------------------
    static void SetActive(InputMapper* pMapper, bool active);
    bool IsActive() const { return mbActive; }
    static void DeactivateAll();
    // The active mappers in dispatch order (pending ones are not listed).
    static std::vector<InputMapper*> GetActiveMappers();
    static int32_t GetPendingMapperCount();

    // --- Handlers ---------------------------------------------------------------------------------
    static void AddHandler(InputMapper* pMapper, int32_t reference);
    // Erases and releases the reference; the last one gone deactivates the mapper.
    static void RemoveHandler(InputMapper* pMapper, int32_t reference);
    static void ReleaseAllHandlers();
    static void ShutdownAll();
    const std::set<int32_t>& GetHandlers() const { return mHandlers; }

    // --- Mappings ---------------------------------------------------------------------------------
    int32_t AddEvent(int32_t code, int32_t event, const String& functionName, int32_t controllerOverride);
    int32_t AddEventCallback(int32_t code, int32_t event, FunctionBase* pDelegate, int32_t controllerOverride);
    void DeleteEvent(int32_t index);
    void Clear();
    void SetMappingInput(int32_t index, int32_t code);
    void SetMappingEvent(int32_t index, int32_t event);
    void SetMappingControllerOverride(int32_t index, int32_t value);
    void SetMappingCallback(int32_t index, const String& name);
    void SetMappingCallbackAndReference(int32_t index, const String& name, int32_t reference);
    void AddMappingCallback(int32_t index, FunctionBase* pDelegate);
    int32_t GetMappingCount() const { return mMappedEvents.GetSize(); }
    // Null for an index out of range.
    EventMapping* GetMapping(int32_t index);
    const EventMapping* GetMapping(int32_t index) const;

    const String& GetName() const { return mName; }
    void SetName(const String& name) { mName = name; }

private:
    friend struct InputMapperLists;

    void ReleaseMappingReferences();
    // The first mapping from `from` on that the event's code and type select, or the mapping
    // count: a scan over the array alone, since nothing between two matches can change it.
    int32_t FindMatchingMapping(const InputRawEvent& event, int32_t from) const;
    // The checks after the poll once the state may hold work or a window may exist: input
    // disabled, a window, mappers to activate, events queued. Out of line so that an empty frame
    // pays for the poll and two tests alone.
    static void ProcessPendingWork();
    // The pass once there is something to do: activations, the roll-over check, the dispatch. Kept
    // out of ProcessEvents so that a frame without input pays for no more than its checks.
    [[gnu::noinline]] static void RunInputPass(bool hasWindow);
    // Empties the queue while input is disabled; out of the line for the same reason (releasing the
    // records' agent references would make every pass save and restore registers).
    [[gnu::noinline]] static void DropQueuedEvents();
    // Whether the mapper still exists after its mappings were called.
    static bool DispatchEventToMapper(InputMapper* pMapper, const InputRawEvent& event);
    // The mapping's script reference for the resolved text, resolved and cached on first use.
    int32_t ResolveFunctionReference(EventMapping& mapping, const String& text, bool substituted);

    InputMapper* mpPrev = nullptr;
    InputMapper* mpNext = nullptr;
    // Which list holds the mapper: 0 none, 1 pending, 2 active.
    int32_t mList = 0;
    std::set<int32_t> mHandlers;
    String mName;
    bool mbActive = false;
    DCArray<EventMapping> mMappedEvents;
    // The object-cache record that owns the mapper, once it is attached to one; an active mapper
    // holds one lock on it.
    HandleObjectInfo* mpHandleObjectInfo = nullptr;

    friend struct InputMapperDescriptionAccess;
};

// "<AGENT>" in a mapping's function name replaced by the agent's name, then every space made "_".
String SubstituteInputAgentName(const String& functionName, const String& agentName);

constexpr const char* MetaTypeNameOf(MetaTypeTag<InputMapper>)
{
    return "InputMapper";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<InputMapper::EventMapping>)
{
    return "InputMapper::EventMapping";
}
// The resource ("imap") and its mapping (app/input/InputMapperDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<InputMapper>();
template <>
MetaClassDescription* GetMetaClassDescription<InputMapper::EventMapping>();
// Describes the mapper, its mapping, their array and the typed handle, at start-up.
void RegisterInputMapperTypes();
