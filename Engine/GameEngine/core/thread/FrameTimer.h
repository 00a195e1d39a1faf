#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

// The frame timer: turns the time between two frames into the frame delta every per-frame update
// uses. It measures with a millisecond clock taken from the engine clock (core/diag/EngineClock.h),
// so that a test or an unattended run that drives the engine clock decides every delta. Gaps of more
// than 5 s count as no time, slower frames are capped to 0.1 s, the game's time scale applies and
// time stops while the platform is suspended. It keeps the running average of recent positive
// deltas and the total game time.
//
// Wait and the setters run on the main thread; the getters may be read from any thread.
class FrameTimer
{
public:
    static constexpr float kStallSeconds = 5.0f;
    static constexpr float kMaxDelta = 0.1f;
    static constexpr float kMaxTimeScale = 10.0f;
    static constexpr int32_t kHistorySize = 64;

    // One frame's timing: counts the frame, measures the milliseconds since the previous wait,
    // clamps, scales and, while suspended, zeroes the delta; a positive delta feeds the average
    // and the total game time.
    static void Wait();
    // Takes the millisecond clock now as the end of the previous wait (the engine's start-up does it,
    // so that the first frame measures from that moment).
    static void ResetPreviousStamp();

    // The timer frame count: frames counted so far. Inline: every handle access stamps its record
    // with it.
    static int32_t GetFrameNumber() { return smFrameNumber.load(std::memory_order_relaxed); }
    // The delta of the last frame (0 before the first). Inline: most of the frame's updates ask it
    // first.
    static float GetFrameDelta() { return smFrameDelta.load(std::memory_order_relaxed); }
    // The measured time of the last frame before clamping and scaling.
    static float GetRawFrameTime();
    // The total game time: the sum of every positive delta.
    static float GetGameClock();
    static float GetAverageFrameDelta();

    static float GetTimeScale();
    // Stores the scale within 0 to 10 (a negative or not-a-number scale stores 0) and asks the next
    // positive frame to clear the history instead of averaging.
    static void SetTimeScale(float scale);
    // Asks the next positive frame to clear the history (the game window does it on activation).
    static void RequestAverageReset();

    // Asks whether the platform is suspended; null (the default) answers never. The application
    // installs the platform's question.
    static void SetSuspendedQuery(bool (*query)());

    // A frame advanced by hand by the given delta, without the clock: the frame count rises by one,
    // then the game clock by delta (tests of code that reads the frame clock).
    static void Advance(float delta);

    // Back to the state of a new process (tests): counts, clocks, history and scale.
    static void ResetForTest();

private:
    // Read from other threads (jobs and loaders read the frame number).
    static inline std::atomic<int32_t> smFrameNumber{0};
    static inline std::atomic<float> smFrameDelta{0.0f};
};

// The millisecond clock: the engine clock in whole milliseconds, wrapping at 32 bits.
uint32_t GetMillisecondTime();
// Counts per second of the engine clock.
uint64_t GetCyclesPerSecond();
// Calendar time: seconds since 1970, and the local calendar record of now.
int64_t GetCurrentTime64();
std::tm GetLocalTimeNow();
