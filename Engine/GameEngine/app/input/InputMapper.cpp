#include "app/input/InputMapper.h"

#include "app/input/InputCodes.h"
#include "app/input/PlatformInputMapper.h"
#include "core/diag/Diagnostics.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"

#include <algorithm>

namespace
{

constexpr const char* kAgentMarker = "<AGENT>";

// What an event aimed at a destroyed mapper is aimed at: an address no mapper can have.
InputMapper* GoneInputTarget()
{
    static char sGoneTarget;
    return reinterpret_cast<InputMapper*>(&sGoneTarget);
}

} // namespace

// The global lists and the queue.
struct InputMapperLists
{
    struct List
    {
        int32_t count = 0;
        InputMapper* head = nullptr;
        InputMapper* tail = nullptr;
        int32_t id = 0;
    };

    List pending{0, nullptr, nullptr, 1};
    List active{0, nullptr, nullptr, 2};
    std::vector<InputRawEvent> events;
    bool bInputEnabled = false;
    WeakPtr<Agent> rolloverAgent;
    // The mapper whose mappings are being called, and whether it was destroyed meanwhile.
    InputMapper* dispatching = nullptr;
    bool bDispatchingGone = false;
    // Whether a dispatch pass runs, and how many events it has had queued so far.
    bool bInPass = false;
    int32_t queuedDuringPass = 0;
    bool bCapReported = false;
    // Delegate rings of mappings removed while a dispatch may still be calling them: freed once it
    // is over.
    std::vector<std::unique_ptr<Callbacks>> retired;
    int32_t dispatchDepth = 0;

    static void Append(List& list, InputMapper* mapper)
    {
        mapper->mpPrev = list.tail;
        mapper->mpNext = nullptr;
        if (list.tail != nullptr)
            list.tail->mpNext = mapper;
        else
            list.head = mapper;
        list.tail = mapper;
        mapper->mList = list.id;
        ++list.count;
    }

    void Unlink(InputMapper* mapper)
    {
        if (mapper->mList == 0)
            return;
        List& list = mapper->mList == pending.id ? pending : active;
        if (mapper->mpPrev != nullptr)
            mapper->mpPrev->mpNext = mapper->mpNext;
        else
            list.head = mapper->mpNext;
        if (mapper->mpNext != nullptr)
            mapper->mpNext->mpPrev = mapper->mpPrev;
        else
            list.tail = mapper->mpPrev;
        mapper->mpPrev = nullptr;
        mapper->mpNext = nullptr;
        mapper->mList = 0;
        --list.count;
    }
};

namespace
{

// The lists live as long as the process: constant-initialised, so usable before any static
// constructor runs, and never destroyed, so that reaching them needs no first-use test (a local
// static with a destructor tests a guard on every call) and a mapper that goes during static
// destruction still finds them.
union InputMapperListsStorage
{
    InputMapperLists lists;
    constexpr InputMapperListsStorage() : lists() {}
    ~InputMapperListsStorage() {}
};
constinit InputMapperListsStorage gListsStorage;

[[gnu::always_inline]] inline InputMapperLists& Lists()
{
    return gListsStorage.lists;
}

void ReleaseScriptReference(int32_t& reference)
{
    if (reference != 0 && reference != -1)
        ScriptManager::UnrefRegistry(reference);
    reference = 0;
}

void QueueRolloverEvent(InputMapperLists& lists, int32_t type, Agent* agent, float x, float y, InputMapper* target)
{
    InputMapper* slot = target;
    InputMapper::QueueEvent(InputCode::kMouseRollover, type, x, y, agent, -1, &slot);
    (void)lists;
}

void FirstCursorScreenPosition(const InputFrameSources& sources, int32_t& px, int32_t& py, float& x, float& y)
{
    px = 0;
    py = 0;
    x = 0.0f;
    y = 0.0f;
    if (sources.getFirstCursorPixel == nullptr || !sources.getFirstCursorPixel(px, py))
        return;
    if (sources.pixelToScreen != nullptr)
        sources.pixelToScreen(px, py, x, y);
}

bool HasGameWindowForInput(const InputFrameSources& sources)
{
    return sources.hasGameWindow != nullptr && sources.hasGameWindow();
}

} // namespace

// Constant-initialised and trivially destroyed, like the lists.
constinit InputPassGate gInputPassGate;

InputFrameSources& GetInputFrameSources()
{
    return gInputPassGate.sources;
}

String SubstituteInputAgentName(const String& functionName, const String& agentName)
{
    String text(functionName);
    const size_t at = text.find(kAgentMarker);
    if (at == String::npos)
        return text;
    text.replace(at, std::char_traits<char>::length(kAgentMarker), agentName);
    text.SpacesToUnderscores();
    return text;
}

// --- Mappings -------------------------------------------------------------------------------------

InputMapper::EventMapping::EventMapping(const EventMapping& other)
    : mInputCode(other.mInputCode), mEvent(other.mEvent), mScriptFunction(other.mScriptFunction),
      mControllerIndexOverride(other.mControllerIndexOverride)
{
}

InputMapper::EventMapping& InputMapper::EventMapping::operator=(const EventMapping& other)
{
    if (this == &other)
        return *this;
    Discard();
    mpCallbacks = std::make_unique<Callbacks>();
    mInputCode = other.mInputCode;
    mEvent = other.mEvent;
    mScriptFunction = other.mScriptFunction;
    mControllerIndexOverride = other.mControllerIndexOverride;
    return *this;
}

InputMapper::EventMapping::EventMapping(EventMapping&& other) noexcept
    : mInputCode(other.mInputCode), mEvent(other.mEvent), mScriptFunction(std::move(other.mScriptFunction)),
      mScriptFunctionRef(std::exchange(other.mScriptFunctionRef, 0)),
      mAgentFunctionRefs(std::move(other.mAgentFunctionRefs)), mpCallbacks(std::move(other.mpCallbacks)),
      mControllerIndexOverride(other.mControllerIndexOverride)
{
    other.mAgentFunctionRefs.clear();
}

InputMapper::EventMapping& InputMapper::EventMapping::operator=(EventMapping&& other) noexcept
{
    if (this == &other)
        return *this;
    Discard();
    mInputCode = other.mInputCode;
    mEvent = other.mEvent;
    mScriptFunction = std::move(other.mScriptFunction);
    mScriptFunctionRef = std::exchange(other.mScriptFunctionRef, 0);
    mAgentFunctionRefs = std::move(other.mAgentFunctionRefs);
    other.mAgentFunctionRefs.clear();
    mpCallbacks = std::move(other.mpCallbacks);
    mControllerIndexOverride = other.mControllerIndexOverride;
    return *this;
}

InputMapper::EventMapping::~EventMapping()
{
    Discard();
}

void InputMapper::EventMapping::Discard()
{
    ReleaseReferences();
    if (mpCallbacks == nullptr)
        return;
    InputMapperLists& lists = Lists();
    // The ring may be mid-call: clearing is safe there, deleting it is not.
    mpCallbacks->Clear();
    if (lists.dispatchDepth > 0)
        lists.retired.push_back(std::move(mpCallbacks));
    mpCallbacks.reset();
}

void InputMapper::EventMapping::ReleaseReferences()
{
    ReleaseScriptReference(mScriptFunctionRef);
    for (std::pair<String, int32_t>& entry : mAgentFunctionRefs)
        ReleaseScriptReference(entry.second);
    mAgentFunctionRefs.clear();
}

InputMapper::InputMapper(const InputMapper& other) : mName(other.mName)
{
    for (int32_t i = 0; i < other.GetMappingCount(); ++i)
        mMappedEvents.Push(other.mMappedEvents[i]);
}

InputMapper::~InputMapper()
{
    InputMapperLists& lists = Lists();
    SetActive(this, false);
    mpHandleObjectInfo = nullptr;
    lists.Unlink(this);
    if (lists.dispatching == this)
        lists.bDispatchingGone = true;
    mMappedEvents.ClearElements();
    for (InputRawEvent& event : lists.events)
        if (event.mpTarget == this)
            event.mpTarget = GoneInputTarget();
}

InputMapper::EventMapping* InputMapper::GetMapping(int32_t index)
{
    return index >= 0 && index < GetMappingCount() ? &mMappedEvents[index] : nullptr;
}

const InputMapper::EventMapping* InputMapper::GetMapping(int32_t index) const
{
    return index >= 0 && index < GetMappingCount() ? &mMappedEvents[index] : nullptr;
}

int32_t InputMapper::AddEvent(int32_t code, int32_t event, const String& functionName, int32_t controllerOverride)
{
    EventMapping mapping;
    mapping.mInputCode = code;
    mapping.mEvent = event;
    mapping.mScriptFunction = functionName;
    mapping.mControllerIndexOverride = controllerOverride;
    if (!mMappedEvents.Resize(GetMappingCount() + 1))
        return -1;
    mMappedEvents[GetMappingCount() - 1] = std::move(mapping);
    return GetMappingCount() - 1;
}

int32_t InputMapper::AddEventCallback(int32_t code, int32_t event, FunctionBase* pDelegate, int32_t controllerOverride)
{
    const int32_t index = AddEvent(code, event, String(), controllerOverride);
    AddMappingCallback(index, pDelegate);
    return index;
}

void InputMapper::DeleteEvent(int32_t index)
{
    if (GetMapping(index) != nullptr)
        mMappedEvents.RemoveElement(index);
}

void InputMapper::Clear()
{
    mMappedEvents.ClearElements();
}

void InputMapper::SetMappingInput(int32_t index, int32_t code)
{
    if (EventMapping* mapping = GetMapping(index))
        mapping->mInputCode = code;
}

void InputMapper::SetMappingEvent(int32_t index, int32_t event)
{
    if (EventMapping* mapping = GetMapping(index))
        mapping->mEvent = event;
}

void InputMapper::SetMappingControllerOverride(int32_t index, int32_t value)
{
    if (EventMapping* mapping = GetMapping(index))
        mapping->mControllerIndexOverride = value;
}

void InputMapper::SetMappingCallback(int32_t index, const String& name)
{
    SetMappingCallbackAndReference(index, name, 0);
}

void InputMapper::SetMappingCallbackAndReference(int32_t index, const String& name, int32_t reference)
{
    EventMapping* mapping = GetMapping(index);
    if (mapping == nullptr)
        return;
    String text = name.substr(0, std::min(name.length(), kMaxCallbackTextLength));
    const size_t open = text.rfind('(');
    if (open != String::npos)
        text.erase(open);
    // The overwritten function's references go with it.
    mapping->ReleaseReferences();
    mapping->mScriptFunction = text;
    mapping->mScriptFunctionRef = reference;
}

void InputMapper::AddMappingCallback(int32_t index, FunctionBase* pDelegate)
{
    if (EventMapping* mapping = GetMapping(index))
        mapping->mpCallbacks->AddCallback(pDelegate);
    else
        delete pDelegate;
}

// --- Activation and handlers ----------------------------------------------------------------------

void InputMapper::ReleaseMappingReferences()
{
    for (int32_t i = 0; i < GetMappingCount(); ++i)
        mMappedEvents[i].ReleaseReferences();
}

void InputMapper::SetActive(InputMapper* pMapper, bool active)
{
    if (pMapper == nullptr || pMapper->mbActive == active)
        return;
    InputMapperLists& lists = Lists();
    pMapper->ReleaseMappingReferences();
    pMapper->mbActive = active;
    // An active mapper keeps its record loaded.
    if (pMapper->mpHandleObjectInfo != nullptr)
        pMapper->mpHandleObjectInfo->ModifyLockCount(active ? 1 : -1);
    if (active)
    {
        if (pMapper->mList == lists.active.id)
            lists.Unlink(pMapper);
        if (pMapper->mList != lists.pending.id)
            InputMapperLists::Append(lists.pending, pMapper);
        gInputPassGate.bMayHaveWork = true;
        return;
    }
    for (int32_t reference : pMapper->mHandlers)
        if (reference != -1)
            ScriptManager::UnrefRegistry(reference);
    pMapper->mHandlers.clear();
    lists.Unlink(pMapper);
}

void InputMapper::DeactivateAll()
{
    InputMapperLists& lists = Lists();
    while (lists.active.head != nullptr)
        SetActive(lists.active.head, false);
}

std::vector<InputMapper*> InputMapper::GetActiveMappers()
{
    std::vector<InputMapper*> mappers;
    for (InputMapper* mapper = Lists().active.head; mapper != nullptr; mapper = mapper->mpNext)
        mappers.push_back(mapper);
    return mappers;
}

int32_t InputMapper::GetPendingMapperCount()
{
    return Lists().pending.count;
}

void InputMapper::AddHandler(InputMapper* pMapper, int32_t reference)
{
    if (pMapper == nullptr)
        return;
    if (!pMapper->mHandlers.insert(reference).second)
        ScriptManager::UnrefRegistry(reference); // the set holds it already: one reference is enough
    if (pMapper->mHandlers.size() == 1)
        SetActive(pMapper, true);
}

void InputMapper::RemoveHandler(InputMapper* pMapper, int32_t reference)
{
    if (pMapper == nullptr || pMapper->mHandlers.erase(reference) == 0)
        return;
    if (reference != -1)
        ScriptManager::UnrefRegistry(reference);
    if (pMapper->mHandlers.empty())
        SetActive(pMapper, false);
}

void InputMapper::ReleaseAllHandlers()
{
    InputMapperLists& lists = Lists();
    for (InputMapperLists::List* list : {&lists.active, &lists.pending})
        for (InputMapper* mapper = list->head; mapper != nullptr; mapper = mapper->mpNext)
        {
            for (int32_t reference : mapper->mHandlers)
                if (reference != -1)
                    ScriptManager::UnrefRegistry(reference);
            mapper->mHandlers.clear();
        }
}

void InputMapper::ShutdownAll()
{
    InputMapperLists& lists = Lists();
    for (InputMapperLists::List* list : {&lists.active, &lists.pending})
        while (list->head != nullptr)
        {
            list->head->mHandlers.clear();
            SetActive(list->head, false);
        }
    lists.rolloverAgent = nullptr;
    lists.events.clear();
}

// --- Queue and dispatch ---------------------------------------------------------------------------

void InputMapper::SetInputEnabled(bool enabled)
{
    InputMapperLists& lists = Lists();
    lists.bInputEnabled = enabled;
    gInputPassGate.bMayHaveWork = true;
}

bool InputMapper::IsInputEnabled()
{
    return Lists().bInputEnabled;
}

int32_t InputMapper::GetQueuedEventCount()
{
    return static_cast<int32_t>(Lists().events.size());
}

const InputRawEvent* InputMapper::GetQueuedEvent(int32_t index)
{
    const std::vector<InputRawEvent>& events = Lists().events;
    return index >= 0 && static_cast<size_t>(index) < events.size() ? &events[static_cast<size_t>(index)] : nullptr;
}

Agent* InputMapper::GetRolloverAgent()
{
    return Lists().rolloverAgent.Get();
}

void InputMapper::ForgetRolloverAgent()
{
    Lists().rolloverAgent = nullptr;
}

void InputMapper::QueueEvent(int32_t code, int32_t event, float x, float y, Agent* pAgent, int32_t controller,
                             InputMapper** ppTarget)
{
    if ((code & InputCode::kPlatformBit) != 0)
    {
        PlatformInputMapper::QueueEvent(code, event, x, y, pAgent, controller, ppTarget);
        return;
    }
    InputMapper* target = ppTarget != nullptr ? *ppTarget : nullptr;
    if (ppTarget != nullptr)
        *ppTarget = nullptr;
    InputMapperLists& lists = Lists();
    if (!lists.bInputEnabled)
        return;
    if (lists.bInPass && ++lists.queuedDuringPass > kMaxEventsQueuedDuringDispatch)
    {
        if (!lists.bCapReported)
            EngineLog(LogLevel::Report, "Input", "more than %d input events queued during one dispatch; dropped\n",
                      kMaxEventsQueuedDuringDispatch);
        lists.bCapReported = true;
        return;
    }
    if (lists.events.capacity() < 10)
        lists.events.reserve(10);
    InputRawEvent& record = lists.events.emplace_back();
    gInputPassGate.bMayHaveWork = true;
    record.mKey = code;
    record.mType = event;
    record.mX = x;
    record.mY = y;
    record.mController = controller;
    record.mpTarget = target;
    record.mAgent = pAgent;
}

int32_t InputMapper::ResolveFunctionReference(EventMapping& mapping, const String& text, bool substituted)
{
    if (!substituted)
    {
        if (mapping.mScriptFunctionRef == 0)
            mapping.mScriptFunctionRef = ScriptManager::RefGlobalFunction(text.c_str());
        return mapping.mScriptFunctionRef;
    }
    // Each agent's name resolves a function of its own.
    for (std::pair<String, int32_t>& entry : mapping.mAgentFunctionRefs)
        if (entry.first == text)
        {
            if (entry.second == 0)
                entry.second = ScriptManager::RefGlobalFunction(text.c_str());
            return entry.second;
        }
    const int32_t reference = ScriptManager::RefGlobalFunction(text.c_str());
    mapping.mAgentFunctionRefs.emplace_back(text, reference);
    return reference;
}

void InputMapper::DispatchEvent(InputMapper* pMapper, const InputRawEvent& event)
{
    DispatchEventToMapper(pMapper, event);
}

int32_t InputMapper::FindMatchingMapping(const InputRawEvent& event, int32_t from) const
{
    const int32_t count = mMappedEvents.GetSize();
    const int32_t key = event.mKey;
    const int32_t type = event.mType;
    for (int32_t i = from; i < count; ++i)
        if (mMappedEvents[i].mInputCode == key && mMappedEvents[i].mEvent == type)
            return i;
    return count;
}

bool InputMapper::DispatchEventToMapper(InputMapper* pMapper, const InputRawEvent& event)
{
    if (pMapper == nullptr || !pMapper->mbActive)
        return true;
    if (event.mpTarget != nullptr && event.mpTarget != pMapper)
        return true;
    InputMapperLists& lists = Lists();
    // The record stays loaded while the mapper's mappings run, even if a script lets it go.
    HandleObjectInfo* const record = pMapper->mpHandleObjectInfo;
    if (record != nullptr)
        record->ModifyLockCount(1);
    InputMapper* const outerDispatching = lists.dispatching;
    const bool outerGone = lists.bDispatchingGone;
    lists.dispatching = pMapper;
    lists.bDispatchingGone = false;
    ++lists.dispatchDepth;
    for (int32_t i = pMapper->FindMatchingMapping(event, 0); !lists.bDispatchingGone && i < pMapper->GetMappingCount();
         i = pMapper->FindMatchingMapping(event, i + 1))
    {
        EventMapping& mapping = pMapper->mMappedEvents[i];
        // A call may add or remove mappings, moving this one: keep what the calls need, and the
        // ring, whose place does not change, to find the mapping again.
        const int32_t code = mapping.mInputCode;
        const int32_t type = mapping.mEvent;
        Callbacks* const ring = mapping.mpCallbacks.get();
        Agent* agent = event.mAgent.Get();
        const bool substituted = agent != nullptr && mapping.mScriptFunction.find(kAgentMarker) != String::npos;
        const String text =
            substituted ? SubstituteInputAgentName(mapping.mScriptFunction, agent->GetName()) : mapping.mScriptFunction;
        const int32_t controller =
            mapping.mControllerIndexOverride == -1 ? event.mController : mapping.mControllerIndexOverride;
        if (!pMapper->mHandlers.empty())
        {
            // A handler may remove handlers: walk a copy, skipping those gone meanwhile.
            const std::vector<int32_t> handlers(pMapper->mHandlers.begin(), pMapper->mHandlers.end());
            for (int32_t reference : handlers)
            {
                if (lists.bDispatchingGone)
                    break;
                if (reference == -1 || pMapper->mHandlers.count(reference) == 0)
                    continue;
                ScriptManager::CallInputEventMethod(code, type, event.mX, event.mY, controller, event.mAgent.Get(),
                                                    reference, text.c_str());
            }
        }
        else
        {
            const int32_t reference = pMapper->ResolveFunctionReference(mapping, text, substituted);
            if (reference != 0)
                ScriptManager::CallInputEventFunction(reference, code, type, event.mX, event.mY, controller,
                                                      event.mAgent.Get());
        }
        // The script may have deleted the mapper or its mappings: look again before going on.
        if (lists.bDispatchingGone)
            break;
        if (EventMapping* still = pMapper->GetMapping(i); still != nullptr && still->mpCallbacks.get() == ring)
            ring->Call(&event, nullptr);
        if (lists.bDispatchingGone || !pMapper->mbActive)
            break;
    }
    const bool survived = !lists.bDispatchingGone;
    // A mapper destroyed meanwhile may have taken its record with it: only a survivor unlocks.
    if (record != nullptr && survived)
        record->ModifyLockCount(-1);
    if (--lists.dispatchDepth == 0)
        lists.retired.clear();
    lists.dispatching = outerDispatching;
    lists.bDispatchingGone = outerGone || (outerDispatching == pMapper && !survived);
    return survived;
}

void InputMapper::DropQueuedEvents()
{
    Lists().events.clear();
}

void InputMapper::ProcessPendingWork()
{
    InputMapperLists& lists = Lists();
    // Whatever is switched, activated or queued from here on (by the handlers too) sets it again.
    gInputPassGate.bMayHaveWork = false;
    if (!lists.bInputEnabled)
    {
        DropQueuedEvents();
        return;
    }
    const bool hasWindow = HasGameWindowForInput(gInputPassGate.sources);
    // Nothing to activate, no roll-over to check and nothing queued: the pass has no more to do.
    if (!hasWindow && lists.pending.head == nullptr && lists.events.empty())
        return;
    RunInputPass(hasWindow);
}

void InputMapper::RunInputPass(bool hasWindow)
{
    InputMapperLists& lists = Lists();
    const InputFrameSources& sources = gInputPassGate.sources;
    int32_t px = 0;
    int32_t py = 0;
    float x = 0.0f;
    float y = 0.0f;
    // The cursor's place serves the roll-over check and its events, which need a window.
    if (hasWindow)
        FirstCursorScreenPosition(sources, px, py, x, y);

    while (InputMapper* mapper = lists.pending.head)
    {
        lists.Unlink(mapper);
        InputMapperLists::Append(lists.active, mapper);
        if (hasWindow && lists.rolloverAgent)
            QueueRolloverEvent(lists, eInputEvent_Begin, lists.rolloverAgent.Get(), x, y, mapper);
    }

    if (hasWindow)
    {
        Agent* picked = sources.findAgentAtPixel != nullptr ? sources.findAgentAtPixel(px, py) : nullptr;
        if (picked != nullptr && picked != lists.rolloverAgent.Get())
        {
            if (lists.rolloverAgent)
                QueueRolloverEvent(lists, eInputEvent_End, lists.rolloverAgent.Get(), x, y, nullptr);
            lists.rolloverAgent = picked;
            QueueRolloverEvent(lists, eInputEvent_Begin, picked, x, y, nullptr);
        }
        else if (picked == nullptr && lists.rolloverAgent)
        {
            QueueRolloverEvent(lists, eInputEvent_End, lists.rolloverAgent.Get(), x, y, nullptr);
            lists.rolloverAgent = nullptr;
        }
    }

    lists.bInPass = true;
    lists.queuedDuringPass = 0;
    lists.bCapReported = false;
    for (size_t i = 0; i < lists.events.size(); ++i)
    {
        // A copy: handlers may queue events, which may move the queue.
        const InputRawEvent event = lists.events[i];
        InputMapper* mapper = lists.active.head;
        while (mapper != nullptr)
        {
            // Deactivated (or destroyed) while dispatching: this event reaches no further mappers.
            if (!DispatchEventToMapper(mapper, event) || mapper->mList != lists.active.id)
                break;
            mapper = mapper->mpNext;
        }
    }
    lists.bInPass = false;
    lists.events.clear();
}
