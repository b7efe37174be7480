// The end of every tick on a channel, as FastTracker 2 does it after the effects: fadeout,
// the volume and panning envelopes, auto-vibrato, then what the voice plays.
#include <algorithm>
#include <cstdlib>

#include "ft2_player.h"
#include "ft2_tables.h"

namespace ft2 {

namespace {

constexpr std::int32_t kEnvelopeFull = 64 << 8;

// One tick of an envelope's walk; the value as 8.8, 0..64. `offset` brings the model's
// panning values (-32..32) to the tracker's 0..64.
std::int32_t StepEnvelope(EnvelopeWalk& walk, const tracker::Envelope& env, bool keyHeld, std::int32_t offset)
{
    const auto& points = env.points;
    const std::size_t count = points.size();
    std::size_t at = std::min<std::size_t>(walk.point, count - 1);
    bool reached = false;
    if (++walk.counter == points[at].tick) {
        walk.value = (points[at].value + offset) << 8;
        ++at;
        if (env.loop) {
            --at;
            // The loop goes back from its end unless the end is also a sustain point still held.
            if (at == env.loopEnd && (!env.sustain || at != env.sustainStart || !keyHeld) && env.loopStart < count) {
                at = env.loopStart;
                walk.counter = points[at].tick;
                walk.value = (points[at].value + offset) << 8;
            }
            ++at;
        }
        if (at < count) {
            if (env.sustain && keyHeld && at - 1 == env.sustainStart) {
                walk.step = 0; // held at the sustain point: the walk waits there
            } else {
                walk.point = std::uint8_t(at);
                walk.step = 0;
                if (points[at].tick > points[at - 1].tick) {
                    walk.step = ((points[at].value - points[at - 1].value) << 8)
                        / std::int32_t(points[at].tick - points[at - 1].tick);
                    reached = true;
                }
            }
        } else {
            walk.step = 0;
        }
    }
    if (!reached)
        walk.value += walk.step;
    return std::clamp(walk.value, 0, kEnvelopeFull);
}

std::int32_t AutoVibratoWave(std::uint8_t type, std::uint8_t position)
{
    switch (type) {
    case 1:
        return position > 127 ? 64 : -64;
    case 2:
        return (((position >> 1) + 64) & 127) - 64;
    case 3:
        return ((64 - (position >> 1)) & 127) - 64;
    default:
        return AutoVibratoSine(position);
    }
}

}  // namespace

void Player::UpdateVoice(Channel& ch, tracker::Voice& voice) const
{
    const tracker::Instrument* ins = ch.instrument;
    if (!ch.keyHeld) {
        ch.fadeoutLevel -= ch.fadeoutSpeed;
        if (ch.fadeoutLevel <= 0) {
            ch.fadeoutLevel = 0;
            ch.fadeoutSpeed = 0;
        }
    }
    std::int32_t envelopeVolume = kEnvelopeFull;
    std::int32_t envelopePan = 32 << 8;
    if (ins != nullptr && ins->volumeEnvelope.enabled)
        envelopeVolume = StepEnvelope(ch.volumeEnvelope, ins->volumeEnvelope, ch.keyHeld, 0);
    if (ins != nullptr && ins->panEnvelope.enabled)
        envelopePan = StepEnvelope(ch.panEnvelope, ins->panEnvelope, ch.keyHeld, 32);

    // The heard volume: note x global x fadeout x envelope, 2^41 at full.
    const std::uint64_t product = std::uint64_t(std::clamp(ch.outVolume, 0, 64))
        * std::uint64_t(std::clamp(m_globalVolume, 0, 64)) * std::uint64_t(ch.fadeoutLevel)
        * std::uint64_t(envelopeVolume);
    ch.finalVolume = std::uint32_t(product >> 25);
    ch.traceVolume = std::uint32_t((product + (std::uint64_t(1) << 30)) >> 31);

    // The panning envelope swings the channel's panning by as far as the nearer side allows.
    const std::int32_t pan = std::clamp(ch.outPan, 0, 255);
    const std::int32_t room = 128 - std::abs(pan - 128);
    ch.finalPan = std::uint16_t(std::clamp(pan + (((envelopePan - (32 << 8)) * room) >> 13), 0, 255));

    std::int32_t period = ch.outPeriod;
    if (ins != nullptr && ins->vibratoDepth > 0) {
        // While the sweep grows the depth, a released key stops the growth and FastTracker 2 then
        // swings by the sweep's step alone.
        std::uint32_t depth = ch.autoVibratoDepth;
        if (ch.autoVibratoSweep > 0) {
            depth = ch.autoVibratoSweep;
            if (ch.keyHeld) {
                depth += ch.autoVibratoDepth;
                if ((depth >> 8) > ins->vibratoDepth) {
                    depth = std::uint32_t(ins->vibratoDepth) << 8;
                    ch.autoVibratoSweep = 0;
                }
                ch.autoVibratoDepth = std::uint16_t(depth);
            }
        }
        // The phase moves before it is read: a note's first tick already swings.
        ch.autoVibratoPosition = std::uint8_t(ch.autoVibratoPosition + ins->vibratoRate);
        period += (AutoVibratoWave(ins->vibratoType, ch.autoVibratoPosition) * std::int32_t(depth)) >> 14;
        if (period > 31999 || period < 0)
            period = 0;
    }
    ch.finalPeriod = std::uint16_t(period);

    if (ch.startVoice) {
        ch.startVoice = false;
        // An offset past the sample's end stops it.
        if (ch.sample != nullptr && ch.startOffset < ch.sample->length)
            voice.Start(ch.sample, ch.startOffset);
        else
            voice.Stop();
    }
    voice.frequency = PeriodRate(m_linear, ch.finalPeriod);
    voice.volume = ch.finalVolume;
    voice.pan = std::uint16_t((ch.finalPan * 256 + 127) / 255);
}

}  // namespace ft2
