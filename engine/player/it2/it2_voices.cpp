// Each tick's sound of every voice: envelopes, fadeout, the sample's vibrato, the filter, and the
// final volume, pitch and pan the mixer takes; and the trace of what a channel drives.
#include <algorithm>
#include <cmath>

#include "it2_filter.h"
#include "it2_player.h"

namespace it2 {

namespace {

// The envelope's value at its tick (x256), straight lines between nodes, the last node's past them.
std::int32_t EnvelopeValue(const tracker::Envelope& env, std::uint32_t tick)
{
    const auto& p = env.points;
    if (tick <= p.front().tick)
        return p.front().value * 256;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        if (tick < p[i + 1].tick) {
            const std::int32_t span = p[i + 1].tick - p[i].tick;
            const std::int32_t into = std::int32_t(tick) - p[i].tick;
            return p[i].value * 256 + (p[i + 1].value - p[i].value) * 256 * into / span;
        }
    }
    return p.back().value * 256;
}

// One tick on: a held sustain loop, else the loop, takes the walk back from its end node.
void Advance(const tracker::Envelope& env, EnvelopeState& state, bool released)
{
    const auto& p = env.points;
    ++state.tick;
    if (env.sustain && !released) {
        if (state.tick > p[env.sustainEnd].tick)
            state.tick = p[env.sustainStart].tick;
    } else if (env.loop) {
        if (state.tick > p[env.loopEnd].tick)
            state.tick = p[env.loopStart].tick;
    }
    if (state.tick > p.back().tick) {
        state.tick = p.back().tick;
        state.ended = true;
    }
}

// Where a voice's read has got to, a tick on, for a sample that ends: a loop in force keeps it going.
bool ReckonOn(VirtualVoice& v, const tracker::Sample& s, bool sustainHeld, std::uint64_t step)
{
    const tracker::Loop* loop = sustainHeld && s.sustain.Active() ? &s.sustain : s.loop.Active() ? &s.loop : nullptr;
    v.reckoned += step;
    if (!loop)
        return v.reckoned < std::uint64_t(s.length) << 16;
    const std::uint64_t end = std::uint64_t(loop->end) << 16, start = std::uint64_t(loop->start) << 16;
    if (v.reckoned >= end)
        v.reckoned = start + (v.reckoned - end) % (end - start);
    return true;
}

}  // namespace

std::uint32_t Player::Random()
{
    m_random = m_random * 1103515245u + 12345u;
    return m_random >> 16;
}

void Player::UpdateVoices(tracker::VoicePool& pool)
{
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < m_voices.size(); ++i) {
        tracker::Voice& out = pool.voices[i];
        if (m_voices[i].active && !out.Sounding())
            m_voices[i].active = false;
        if (!m_voices[i].active) {
            out.Stop();
            continue;
        }
        UpdateVoice(i, out);
        if (m_voices[i].active)
            used = i + 1;
        else
            out.Stop();
    }
    pool.used = std::max(pool.used, used);
}

void Player::UpdateVoice(std::uint32_t index, tracker::Voice& out)
{
    VirtualVoice& v = m_voices[index];
    const tracker::Sample& sample = *out.sample;
    if (v.playedOut) {
        v.active = false;
        return;
    }
    if (!v.background) {
        const ChannelState& ch = m_channels[v.host];
        std::uint64_t frequency = ch.frequency;
        if (ch.vibratoUnits) {
            // Vibrato bends the pitch the way the song's slides do, period or linear; the wave's
            // first half is above the note.
            ChannelState bent = ch;
            PitchSlide(bent, ch.vibratoUnits);
            frequency = bent.frequency;
        }
        if (ch.arpeggioOn && ch.arpeggioUnits)
            frequency = StepFrequency(frequency, ch.arpeggioUnits);
        v.frequency = frequency;
        v.volume = ch.tremorOn && ch.tremorSilent ? 0 : std::clamp(ch.volume + ch.tremoloDelta, 0, 64);
        v.channelVolume = ch.muted ? 0 : ch.channelVolume;
        v.pan = std::clamp(ch.pan + (ch.panbrello ? ch.panbrelloValue : 0), 0, 64);
        v.surround = ch.surround;
        v.cutoff = ch.cutoff;
        v.resonance = ch.resonance;
    }

    const tracker::Instrument* ins = v.instrument;
    std::int32_t envelopeVolume = 64 * 256;
    std::int32_t pan = std::clamp(v.pan + v.panOffset, 0, 64);
    std::int32_t pitchUnits = 0;
    std::uint32_t cutoff = v.cutoff;
    bool filterEnvelope = false;
    if (ins) {
        const tracker::Envelope* envelopes[3] = {&ins->volumeEnvelope, &ins->panEnvelope, &ins->pitchEnvelope};
        for (int e = 0; e < 3; ++e) {
            EnvelopeState& state = v.envelopes[e];
            if (!state.on || envelopes[e]->points.empty())
                continue;
            const std::int32_t value = EnvelopeValue(*envelopes[e], state.tick);
            if (e == 0) {
                envelopeVolume = value;
            } else if (e == 1) {
                // The pan envelope swings as far as the pan leaves room on its nearer side.
                pan += value * (32 - std::abs(pan - 32)) / (32 * 256);
            } else if (envelopes[e]->filter) {
                filterEnvelope = true;
                cutoff = cutoff * std::uint32_t(value + 32 * 256) / (64 * 256);
            } else {
                // Pitch envelope nodes are half semitones.
                pitchUnits = value * (kUnitsPerSemitone / 2) / 256;
            }
            Advance(*envelopes[e], state, v.released);
        }
        const EnvelopeState& volume = v.envelopes[0];
        if (volume.on && volume.ended) {
            // A volume envelope at its end fades the note, or cuts it when it ends on silence.
            if (ins->volumeEnvelope.points.back().value == 0) {
                v.active = false;
                return;
            }
            v.fading = true;
        }
        if (v.fading) {
            v.fade = v.fade > ins->fadeout ? v.fade - ins->fadeout : 0;
            if (v.fade == 0) {
                v.active = false;
                return;
            }
        }
    }

    // The sample's own vibrato, its depth growing by the rate each tick.
    std::int32_t vibrato = 0;
    if (sample.vibratoDepth) {
        v.vibratoDepth = sample.vibratoSweep ? std::min<std::uint32_t>(v.vibratoDepth + sample.vibratoSweep,
                                                                       std::uint32_t(sample.vibratoDepth) << 8)
                                             : std::uint32_t(sample.vibratoDepth) << 8;
        const Wave wave = Wave(sample.vibratoType);
        const std::int32_t w = wave == Wave::kRandom ? std::int32_t(Random() % 129) - 64
                                                     : WaveAt(wave, std::uint8_t(v.vibratoPosition));
        v.vibratoPosition = (v.vibratoPosition + sample.vibratoRate) & 0xFF;
        vibrato = w * std::int32_t(v.vibratoDepth >> 8) >> 6;
    }
    const std::uint64_t frequency = StepFrequency(v.frequency, pitchUnits + vibrato);

    std::int64_t volume = std::int64_t(v.volume) * v.noteVolumeScale / 100;
    volume = std::min<std::int64_t>(volume, 64);
    std::uint64_t product = std::uint64_t(volume) * std::uint64_t(v.channelVolume) * sample.globalVolume *
                            (ins ? ins->globalVolume : 128u) * std::uint64_t(envelopeVolume) * v.fade *
                            std::uint64_t(m_globalVolume);
    v.finalVolume = std::uint32_t(product >> 40);

    pan = std::clamp(pan, 0, 64);
    if (!m_song->Has(tracker::kFlagStereo))
        pan = 32;
    pan = 32 + (pan - 32) * m_song->panSeparation / 128;

    out.frequency = frequency;
    out.volume = v.finalVolume;
    out.pan = std::uint16_t(pan * 4);
    out.surround = v.surround;
    out.channel = v.host;
    if (v.resonance > 0 || cutoff < 127 || filterEnvelope)
        out.filter = FilterFor(cutoff, v.resonance, m_config.rate);
    else
        out.filter.enabled = false;

    const std::uint64_t step = frequency * 5 / (2 * std::max<std::uint32_t>(m_tempo, 1));
    if (!ReckonOn(v, sample, out.sustainHeld, step))
        v.playedOut = true;
}

tracker::TraceChannel Player::Trace(std::uint32_t column, const tracker::VoicePool& voices) const
{
    tracker::TraceChannel trace;
    if (column >= m_song->channels)
        return trace;
    const std::int32_t index = Foreground(column);
    if (index == kNoVoice)
        return trace;
    const VirtualVoice& v = m_voices[std::size_t(index)];
    const tracker::Voice& out = voices.voices[std::size_t(index)];
    if (!out.Sounding())
        return trace;
    trace.hz = std::uint32_t((out.frequency + 32768) >> 16);
    trace.volume = (out.volume + 32) >> 6;
    trace.sample = v.sampleNumber;
    return trace;
}

}  // namespace it2
