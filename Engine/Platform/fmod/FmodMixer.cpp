#include "fmod/FmodMixer.h"

#include "fmod/FmodChannelState.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodSoundState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fmodstandin
{

namespace
{
using MixLock = std::lock_guard<std::recursive_mutex>;

// A callback to be heard once the block is rendered and the lock released.
struct PendingChannelCallback
{
    FMOD_CHANNELCONTROL_CALLBACK callback = nullptr;
    FMOD::Channel* channel = nullptr;
    FMOD_CHANNELCONTROL_CALLBACK_TYPE type = FMOD_CHANNELCONTROL_CALLBACK_END;
    intptr_t data = 0;
    // An ended channel is released once its callback has been heard, so the callback can still ask
    // it for its user data.
    bool release = false;
};

// The gain of a group chain: the product of the volumes up to the master; 0 when one is muted.
// `paused` is set when one of them is paused.
float GroupChainGain(void* handle, bool& paused, std::vector<void*>& dsps)
{
    float gain = 1.0f;
    paused = false;
    for (void* at = handle; at != nullptr;)
    {
        ChannelGroupState* group = FindHeld<ChannelGroupState>(at);
        if (group == nullptr)
            break;
        gain = group->mute ? 0.0f : gain * group->volume;
        paused = paused || group->paused;
        dsps.insert(dsps.end(), group->dsps.begin(), group->dsps.end());
        at = group->parent;
    }
    return gain;
}

// Inverse-distance rolloff: full inside the minimum distance, min/d beyond it up to the maximum.
float DistanceGain(const ChannelState& channel, const FMOD_VECTOR& listener)
{
    const float dx = channel.position3D.x - listener.x;
    const float dy = channel.position3D.y - listener.y;
    const float dz = channel.position3D.z - listener.z;
    const float distance = std::min(std::sqrt(dx * dx + dy * dy + dz * dz), channel.maxDistance);
    return distance <= channel.minDistance || distance <= 0.0f ? 1.0f : channel.minDistance / distance;
}

// Sets a DSP's biquad coefficients from its type and cut-off at the output rate (a matched pair
// of poles, Q 1/sqrt 2). False for a DSP that is not one of the filters.
bool PrepareBiquad(DspState& dsp, int32_t sampleRate)
{
    const bool lowPass = dsp.type == FMOD_DSP_TYPE_LOWPASS_SIMPLE;
    if (!lowPass && dsp.type != FMOD_DSP_TYPE_HIGHPASS_SIMPLE)
        return false;
    const float nyquist = 0.5f * static_cast<float>(sampleRate);
    const double cutoff = std::clamp(dsp.parameters[0], 1.0f, nyquist * 0.99f);
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * std::numbers::sqrt2 * 0.5);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double b0 = lowPass ? (1.0 - c) / 2.0 : (1.0 + c) / 2.0;
    const double b1 = lowPass ? 1.0 - c : -(1.0 + c);
    dsp.b[0] = static_cast<float>(b0 / a0);
    dsp.b[1] = static_cast<float>(b1 / a0);
    dsp.b[2] = static_cast<float>(b0 / a0);
    dsp.a[0] = static_cast<float>(-2.0 * c / a0);
    dsp.a[1] = static_cast<float>((1.0 - alpha) / a0);
    return true;
}

void RunBiquad(DspState& dsp, float* stereo, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i)
        for (int side = 0; side < 2; ++side)
        {
            float& x = stereo[i * 2 + side];
            float* z = dsp.z[side];
            const float y = dsp.b[0] * x + z[0];
            z[0] = dsp.b[1] * x - dsp.a[0] * y + z[1];
            z[1] = dsp.b[2] * x - dsp.a[1] * y;
            x = y;
        }
}

// One source frame as a stereo pair (a mono sound feeds both sides).
struct FramePair
{
    float left = 0.0f;
    float right = 0.0f;
};

// Reads a channel's frames: a sample's straight from its decoded frames, a stream's through a
// window refilled as the position leaves it, a user stream's frame by frame from its reader.
class ChannelFrames
{
public:
    // `handle` names the sound (the reads go through its handle); `sound` is its record.
    ChannelFrames(const void* handle, const SoundState& sound, int32_t channels)
        : mHandle(handle), mSound(sound), mChannels(channels)
    {
    }

    FramePair At(uint32_t frame)
    {
        const float* data = nullptr;
        // A user stream places each frame in its pass itself: a window would hide a new pass.
        if (mSound.userStream != nullptr)
        {
            mWindow.resize(static_cast<size_t>(mChannels));
            if (!mSound.userStream->Frame(const_cast<void*>(mHandle), frame, mWindow.data()))
                return {};
            data = mWindow.data();
        }
        else if (!mSound.samples.empty())
            data = mSound.samples.data() + static_cast<size_t>(frame) * static_cast<size_t>(mChannels);
        else
        {
            if (frame < mWindowStart || frame >= mWindowStart + mWindowFrames)
            {
                mWindow.resize(static_cast<size_t>(kWindow) * static_cast<size_t>(mChannels));
                mWindowStart = frame;
                mWindowFrames = ReadSoundFrames(mHandle, frame, mWindow.data(), kWindow);
                if (mWindowFrames == 0)
                    return {};
            }
            data = mWindow.data() + static_cast<size_t>(frame - mWindowStart) * static_cast<size_t>(mChannels);
        }
        return {data[0], mChannels > 1 ? data[1] : data[0]};
    }

private:
    static constexpr uint32_t kWindow = 1024;
    const void* mHandle;
    const SoundState& mSound;
    int32_t mChannels;
    std::vector<float> mWindow;
    uint32_t mWindowStart = 0;
    uint32_t mWindowFrames = 0;
};

bool Loops(const ChannelState& channel)
{
    return (channel.mode & FMOD_LOOP_NORMAL) != 0 && channel.loopCount != 0;
}

// Reports the sync points the position passed while moving from `before` to `after`.
void NoteSyncPoints(const ChannelState& channel, const SoundState& sound, double before, double after,
                    std::vector<PendingChannelCallback>& heard, void* handle)
{
    for (size_t point = 0; point < sound.format.syncPoints.size(); ++point)
    {
        const double at = sound.format.syncPoints[point];
        if (before <= at && after > at)
            heard.push_back({channel.callback, static_cast<FMOD::Channel*>(handle),
                             FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT, static_cast<intptr_t>(point)});
    }
}

// Where a channel's frames come from: a sample's decoded frames read in place (mono or stereo
// known at compile time, so the loop stays tight), or any sound through ChannelFrames.
template <int kChannels>
struct DirectFrames
{
    const float* samples;
    FramePair At(uint32_t frame) const
    {
        const float* at = samples + static_cast<size_t>(frame) * kChannels;
        return {at[0], at[kChannels - 1]};
    }
};

struct WindowFrames
{
    ChannelFrames* frames;
    FramePair At(uint32_t frame) const { return frames->At(frame); }
};

// A run of frames that meets no loop end, sound end or sync point, added into `out` (stereo): the
// mixer's hot loop, kept apart so that it holds its few values in registers. Answers the position
// after the run.
template <class Frames>
double RenderRun(const Frames& source, float* out, uint32_t count, double position, double step, float leftGain,
                 float rightGain)
{
    for (uint32_t k = 0; k < count; ++k, out += 2)
    {
        const auto whole = static_cast<uint32_t>(position);
        const float fraction = static_cast<float>(position - whole);
        const FramePair a = source.At(whole);
        const FramePair b = source.At(whole + 1);
        out[0] += (a.left + (b.left - a.left) * fraction) * leftGain;
        out[1] += (a.right + (b.right - a.right) * fraction) * rightGain;
        position += step;
    }
    return position;
}

#if defined(__SSE2__)
// The mono run two frames at a time: the two positions convert to whole frames and fractions in one
// instruction each, one 8-byte load fetches a frame with its successor, and the pair's four output
// floats are added in one go. Every value is rounded exactly as the one-frame loop rounds it (the
// positions still advance by repeated addition; truncation and float conversion are the same
// operations), so both render the same samples. Whole frames must fit an int32 (the caller checks).
double RenderMonoRun(const float* samples, float* out, uint32_t count, double position, double step, float leftGain,
                     float rightGain)
{
    const __m128 gains = _mm_setr_ps(leftGain, rightGain, leftGain, rightGain);
    uint32_t k = 0;
    for (; k + 2 <= count; k += 2, out += 4)
    {
        const double second = position + step;
        const __m128d at = _mm_setr_pd(position, second);
        position = second + step;
        const __m128i whole = _mm_cvttpd_epi32(at);
        const __m128 fraction = _mm_cvtpd_ps(_mm_sub_pd(at, _mm_cvtepi32_pd(whole)));
        const auto wholes = static_cast<uint64_t>(_mm_cvtsi128_si64(whole));
        const float* firstFrame = samples + static_cast<uint32_t>(wholes);
        const float* secondFrame = samples + static_cast<uint32_t>(wholes >> 32);
        // {a0, a1, b0, b1}: each frame beside the one after it (8-byte loads, at any alignment).
        uint64_t firstPair = 0;
        uint64_t secondPair = 0;
        std::memcpy(&firstPair, firstFrame, sizeof(firstPair));
        std::memcpy(&secondPair, secondFrame, sizeof(secondPair));
        const __m128 ab = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<int64_t>(firstPair))),
                                          _mm_castsi128_ps(_mm_cvtsi64_si128(static_cast<int64_t>(secondPair))));
        const __m128 value = _mm_add_ps(ab, _mm_mul_ps(_mm_sub_ps(_mm_movehl_ps(ab, ab), ab), fraction));
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(_mm_unpacklo_ps(value, value), gains)));
    }
    return RenderRun(DirectFrames<1>{samples}, out, count - k, position, step, leftGain, rightGain);
}
#endif

template <class Frames>
double RenderPlainRun(const Frames& source, float* out, uint32_t count, double position, double step, float leftGain,
                      float rightGain, uint32_t length)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Frames, DirectFrames<1>>)
        if (length <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            return RenderMonoRun(source.samples, out, count, position, step, leftGain, rightGain);
#endif
    (void)length;
    return RenderRun(source, out, count, position, step, leftGain, rightGain);
}

// Renders one channel added into `out` (stereo); false once the channel has reached its end. The
// channel's position and loop count are worked on in locals (the output could alias them).
template <class Frames>
bool RenderChannelFrom(const Frames& source, ChannelState& channel, const SoundState& sound, float* out,
                       uint32_t frames, double step, float leftGain, float rightGain,
                       std::vector<PendingChannelCallback>& heard, void* handle)
{
    const bool notesSyncPoints = channel.callback != nullptr && !sound.format.syncPoints.empty();
    const uint32_t length = channel.frames;
    const uint32_t loopStart = channel.loopStart;
    const uint32_t loopEnd = channel.loopEnd;
    const double loopSpan = static_cast<double>(loopEnd) + 1.0 - loopStart;
    bool loops = Loops(channel);
    int32_t loopCount = channel.loopCount;
    double position = channel.position;
    bool goesOn = true;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // A run of frames that meets neither the loop's end nor the sound's (nor a sync point to
        // note) needs none of the checks below; one frame short of the bound for rounding.
        const double bound = loops ? static_cast<double>(loopEnd) : static_cast<double>(length) - 1.0;
        if (!notesSyncPoints && step > 0.0 && position < bound)
        {
            const double fits = (bound - position) / step - 1.0;
            const uint32_t run = fits <= 0.0 ? 0u : static_cast<uint32_t>(std::min<double>(fits, frames - i));
            position = RenderPlainRun(source, out + static_cast<size_t>(i) * 2, run, position, step, leftGain,
                                      rightGain, length);
            i += run;
            if (i >= frames)
                break;
        }
        // A position at or past the end, or one that is not a number at all (a pitch or frequency of
        // infinity, or their product with 0), ends the channel: it names no frame to read.
        if (!(position < static_cast<double>(length)))
        {
            goesOn = false;
            break;
        }
        const auto whole = static_cast<uint32_t>(position);
        const float fraction = static_cast<float>(position - whole);
        const uint32_t next = loops && whole == loopEnd ? loopStart : whole + 1;
        const FramePair a = source.At(whole);
        const FramePair b = next < length ? source.At(next) : FramePair{};
        out[i * 2] += (a.left + (b.left - a.left) * fraction) * leftGain;
        out[i * 2 + 1] += (a.right + (b.right - a.right) * fraction) * rightGain;
        const double before = position;
        position += step;
        if (notesSyncPoints)
            NoteSyncPoints(channel, sound, before, position, heard, handle);
        if (loops && position >= static_cast<double>(loopEnd) + 1.0)
        {
            position -= loopSpan;
            if (loopCount > 0)
                loops = --loopCount != 0;
        }
    }
    goesOn = goesOn && position < static_cast<double>(length);
    // An ended channel rests at its end, so that its position still reads as a frame.
    channel.position = goesOn ? position : static_cast<double>(length);
    channel.loopCount = loopCount;
    return goesOn;
}

bool RenderChannel(ChannelState& channel, const SoundState& sound, float* out, uint32_t frames, int32_t outputRate,
                   float leftGain, float rightGain, std::vector<PendingChannelCallback>& heard, void* handle)
{
    const double step = static_cast<double>(channel.frequency) * channel.pitch / outputRate;
    if (!sound.samples.empty() && channel.channels == 1)
        return RenderChannelFrom(DirectFrames<1>{sound.samples.data()}, channel, sound, out, frames, step, leftGain,
                                 rightGain, heard, handle);
    if (!sound.samples.empty() && channel.channels == 2)
        return RenderChannelFrom(DirectFrames<2>{sound.samples.data()}, channel, sound, out, frames, step, leftGain,
                                 rightGain, heard, handle);
    ChannelFrames window(channel.sound, sound, channel.channels);
    return RenderChannelFrom(WindowFrames{&window}, channel, sound, out, frames, step, leftGain, rightGain, heard,
                             handle);
}

void MixSystem(LowLevelSystemState& system, float* out, uint32_t frames, std::vector<PendingChannelCallback>& heard,
               bool* pSilent)
{
    // A block known to be silence already (a silent mix left it so, and nothing wrote it since)
    // is not cleared again: an idle mix is the same zeros period after period.
    if (pSilent == nullptr || !*pSilent)
        std::memset(out, 0, sizeof(float) * 2 * frames);
    if (pSilent != nullptr)
        *pSilent = true;
    if (system.mixerSuspended)
        return;
    const int32_t outputRate = system.output.GetSampleRate() > 0 ? system.output.GetSampleRate() : 48000;
    // A voice buffer only for channels whose DSPs filter them before they join the mix.
    std::vector<float> voice;
    std::vector<void*> ended;
    std::vector<void*> dsps;
    for (void* handle : system.channels)
    {
        ChannelState* channel = FindHeld<ChannelState>(handle);
        const SoundState* sound = channel != nullptr ? FindHeld<SoundState>(channel->sound) : nullptr;
        if (channel == nullptr || sound == nullptr || sound->openState != FMOD_OPENSTATE_READY)
        {
            if (channel != nullptr)
                ended.push_back(handle);
            continue;
        }
        // A channel whose group was released plays on in the master group.
        if (FindHeld<ChannelGroupState>(channel->group) == nullptr)
            channel->group = system.master;
        dsps.assign(channel->dsps.begin(), channel->dsps.end());
        bool groupPaused = false;
        const float chainGain = GroupChainGain(channel->group, groupPaused, dsps);
        if (channel->paused || groupPaused)
            continue;
        float gain = channel->mute ? 0.0f : channel->volume * chainGain;
        float leftGain = gain;
        float rightGain = gain;
        if ((channel->mode & FMOD_3D) != 0)
            leftGain = rightGain = gain * DistanceGain(*channel, system.listenerPosition);
        else
        {
            const float pan = std::clamp(channel->pan, -1.0f, 1.0f);
            leftGain = gain * std::min(1.0f, 1.0f - pan);
            rightGain = gain * std::min(1.0f, 1.0f + pan);
        }
        // A volume or place that is not a number (or an infinite volume) makes no sound rather than
        // poisoning the whole mix: the channel plays on, silent.
        if (!std::isfinite(leftGain) || !std::isfinite(rightGain))
            leftGain = rightGain = 0.0f;
        bool goesOn = true;
        // Whatever the channel adds (even at no gain) makes the block no longer known silence.
        if (pSilent != nullptr)
            *pSilent = false;
        if (dsps.empty())
        {
            // Nothing filters the voice: it is added straight into the mix (0 + x is x, so the sum
            // is the same as through a voice buffer).
            goesOn = RenderChannel(*channel, *sound, out, frames, outputRate, leftGain, rightGain, heard, handle);
        }
        else
        {
            voice.assign(static_cast<size_t>(frames) * 2, 0.0f);
            goesOn =
                RenderChannel(*channel, *sound, voice.data(), frames, outputRate, leftGain, rightGain, heard, handle);
            for (void* dspHandle : dsps)
                if (DspState* dsp = FindHeld<DspState>(dspHandle); dsp != nullptr && PrepareBiquad(*dsp, outputRate))
                    RunBiquad(*dsp, voice.data(), frames);
            for (size_t i = 0; i < voice.size(); ++i)
                out[i] += voice[i];
        }
        if (!goesOn)
            ended.push_back(handle);
    }
    for (void* handle : ended)
        if (ChannelState* channel = FindHeld<ChannelState>(handle))
        {
            DetachChannel(system, handle);
            heard.push_back(
                {channel->callback, static_cast<FMOD::Channel*>(handle), FMOD_CHANNELCONTROL_CALLBACK_END, 0, true});
        }
}

void HearCallbacks(const std::vector<PendingChannelCallback>& heard)
{
    for (const PendingChannelCallback& call : heard)
    {
        if (call.callback != nullptr)
            call.callback(call.channel, FMOD_CHANNELCONTROL_CHANNEL, call.type, reinterpret_cast<void*>(call.data),
                          nullptr);
        if (call.release)
        {
            MixLock lock(ObjectLock());
            RemoveObject(call.channel);
        }
    }
}

} // namespace

bool RenderMasterMix(FMOD::System* handle, float* out, uint32_t frames, const std::atomic<bool>* giveUp, bool* pSilent)
{
    std::vector<PendingChannelCallback> heard;
    {
        std::unique_lock<std::recursive_mutex> lock(ObjectLock(), std::defer_lock);
        if (giveUp == nullptr)
            lock.lock();
        else
            while (!lock.try_lock())
            {
                if (giveUp->load())
                {
                    std::memset(out, 0, sizeof(float) * 2 * frames);
                    if (pSilent != nullptr)
                        *pSilent = true;
                    return false;
                }
                std::this_thread::yield();
            }
        LowLevelSystemState* system = FindHeld<LowLevelSystemState>(handle);
        if (system == nullptr || out == nullptr)
            return false;
        MixSystem(*system, out, frames, heard, pSilent);
    }
    HearCallbacks(heard);
    return true;
}

} // namespace fmodstandin
