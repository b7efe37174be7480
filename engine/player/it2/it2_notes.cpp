// A row's note, instrument and volume: notes started on a voice of their own, the old one's
// new-note action, duplicate checks, note off, cut and fade.
#include <algorithm>

#include "it2_player.h"

namespace it2 {

namespace {

// Turns a cell into changes on a channel and its voices. PlayCell takes the instrument, then the
// note, then the volume column, and hands new notes to StartNote, which claims a voice through
// AllocateVoice and runs DuplicateCheck on the notes left behind. Entry i of m_voices holds the
// playing state of mixer voice i in m_pool, so the two are started and stopped together. A channel
// has at most one foreground voice; older notes sound on in the background, still tied to it by
// host.
constexpr std::uint8_t kEffectG = 7, kEffectL = 12, kEffectO = 15;

bool TonePortamento(const tracker::Cell& cell)
{
    if (cell.effect == kEffectG || cell.effect == kEffectL)
        return true;
    return cell.hasVolume && cell.volume >= 193 && cell.volume <= 202;
}

}  // namespace

const tracker::Sample* Player::SampleOf(std::uint16_t number) const
{
    // Numbers count from 1, and 0 means none. A sample of zero length is still returned, so
    // callers that start one check the length themselves.
    if (number == 0 || number > m_song->samples.size())
        return nullptr;
    return &m_song->samples[number - 1u];
}

// The channel's stored index can be stale: its voice may have been cut, or taken over by another
// channel. It counts only if the voice is active, in front and still hosted here.
std::int32_t Player::Foreground(std::uint32_t channel) const
{
    const std::int32_t index = m_channels[channel].voice;
    if (index == kNoVoice)
        return kNoVoice;
    const VirtualVoice& v = m_voices[std::size_t(index)];
    return v.active && !v.background && v.host == channel ? index : kNoVoice;
}

void Player::PlayCell(std::uint32_t channel, const tracker::Cell& cell)
{
    ChannelState& ch = m_channels[channel];
    const tracker::Instrument* instrument = nullptr;
    if (cell.instrument) {
        ch.instrument = cell.instrument;
        // The instrument's number sets the volume to its sample's, for the row's note or the last.
        const std::uint8_t note = tracker::IsPlayableNote(cell.note) ? cell.note : ch.note;
        std::uint16_t number = cell.instrument;
        if (m_instrumentMode) {
            instrument = cell.instrument <= m_song->instruments.size() ? &m_song->instruments[cell.instrument - 1u]
                                                                       : nullptr;
            // Before the channel's first note there is no key to look up, so the number stays 0
            // and the volume is left alone.
            number = instrument && note ? instrument->noteSample[note - 1u] : 0;
        }
        if (const tracker::Sample* sample = SampleOf(number))
            ch.volume = sample->volume;
    }
    const std::int32_t current = Foreground(channel);
    if (tracker::IsPlayableNote(cell.note)) {
        // With nothing sounding there is nothing to slide, and the note starts in the ordinary
        // way.
        if (TonePortamento(cell) && current != kNoVoice) {
            // The note is the slide's goal; the voice plays on. Without compatible Gxx a new
            // instrument's sample takes over from the start, at the pitch the slide has reached.
            VirtualVoice& v = m_voices[std::size_t(current)];
            const tracker::Instrument* ins = m_instrumentMode ? v.instrument : nullptr;
            if (cell.instrument && !m_compatibleGxx) {
                ins = instrument;
                const std::uint16_t number = m_instrumentMode ? (ins ? ins->noteSample[cell.note - 1u] : 0)
                                                              : cell.instrument;
                const tracker::Sample* sample = SampleOf(number);
                if (sample && sample->length > 0 && number != v.sampleNumber) {
                    v.sampleNumber = number;
                    v.instrument = ins;
                    v.reckoned = 0;
                    v.playedOut = false;
                    m_pool->voices[std::size_t(current)].Start(sample);
                }
            }
            const std::uint8_t played = ins ? ins->noteMap[cell.note - 1u] : cell.note;
            // Looked up after any sample change above, so the goal uses the c5Speed of the sample
            // now playing.
            if (const tracker::Sample* sample = SampleOf(v.sampleNumber)) {
                ch.target = NoteFrequency(sample->c5Speed, played);
                ch.portamentoActive = true;
            }
            ch.note = cell.note;
        } else {
            StartNote(channel, cell, 0);
        }
    } else if (current != kNoVoice) {
        VirtualVoice& v = m_voices[std::size_t(current)];
        if (cell.note == tracker::kNoteOff)
            KeyOff(v);
        else if (cell.note == tracker::kNoteCut)
            CutVoice(current);
        else if (cell.note == tracker::kNoteFade)
            v.fading = true;
    }
    // Comes after the note so that the column overrides the volume and pan the instrument or
    // sample has just set. Volume is 0..64; 128..192 is pan, so 160 gives 32, the middle.
    if (cell.hasVolume && cell.volume <= 64) {
        ch.volume = cell.volume;
    } else if (cell.hasVolume && cell.volume >= 128 && cell.volume <= 192) {
        ch.pan = cell.volume - 128;
        ch.surround = false;
    }
}

void Player::StartNote(std::uint32_t channel, const tracker::Cell& cell, std::uint32_t)
{
    ChannelState& ch = m_channels[channel];
    const std::uint8_t note = cell.note;
    const tracker::Instrument* ins = nullptr;
    // Taken from the channel, not the cell, so a note without an instrument number plays the last
    // one given.
    std::uint16_t number = ch.instrument;
    std::uint8_t played = note;
    if (m_instrumentMode) {
        if (ch.instrument == 0 || ch.instrument > m_song->instruments.size())
            return;
        ins = &m_song->instruments[ch.instrument - 1u];
        number = ins->noteSample[note - 1u];
        played = ins->noteMap[note - 1u];
    }
    const tracker::Sample* sample = SampleOf(number);
    ch.note = note;
    // No voice has been claimed yet, so a missing or empty sample leaves the old note sounding.
    if (!sample || sample->length == 0)
        return;
    ch.frequency = NoteFrequency(sample->c5Speed, played);
    ch.target = ch.frequency;
    ch.portamentoActive = false;
    // Has to come before the duplicate check, which looks only at background voices: this call is
    // what moves the channel's previous note there.
    const std::int32_t index = AllocateVoice(channel);
    if (ins)
        DuplicateCheck(channel, *ins, number, note);

    VirtualVoice& v = m_voices[std::size_t(index)];
    v = VirtualVoice{};
    v.active = true;
    v.host = std::uint16_t(channel);
    v.instrument = ins;
    v.sampleNumber = number;
    v.note = note;
    v.action = ins ? ins->newNoteAction : tracker::NewNoteAction::kCut;
    // An override of the new-note action serves for one note; AllocateVoice has already read it.
    ch.actionOverride = -1;
    if (ins) {
        const tracker::Envelope* envelopes[3] = {&ins->volumeEnvelope, &ins->panEnvelope, &ins->pitchEnvelope};
        for (int e = 0; e < 3; ++e)
            v.envelopes[e].on = envelopes[e]->enabled;
        if (ins->hasPan) {
            ch.pan = ins->pan;
            ch.surround = false;
        }
        // Notes count from 1, hence the - 1. Note 73 with centre 60 and separation 16 gives 12 *
        // 16 / 8 = 24 to the right.
        if (ins->pitchPanSeparation)
            v.panOffset = (std::int32_t(note) - 1 - ins->pitchPanCenter) * ins->pitchPanSeparation / 8;
        // A spread of 10 draws 0..20 and so gives a scale of 90..110.
        if (ins->randomVolume)
            v.noteVolumeScale = 100 + std::int32_t(Random() % (2u * ins->randomVolume + 1)) - ins->randomVolume;
        if (ins->randomPan)
            v.panOffset += std::int32_t(Random() % (2u * ins->randomPan + 1)) - ins->randomPan;
        // An instrument without a cutoff or resonance of its own leaves the channel's last values
        // in force.
        if (ins->hasCutoff)
            ch.cutoff = ins->cutoff;
        if (ins->hasResonance)
            ch.resonance = ins->resonance;
    }
    // Set after the instrument's pan, so the sample's wins when both have one.
    if (sample->hasPan) {
        ch.pan = std::min(64, (sample->pan + 1) / 4);
        ch.surround = false;
    }

    std::uint32_t offset = 0;
    if (cell.effect == kEffectO) {
        const std::uint8_t param = Remember(ch.offset, cell.param);
        // The parameter counts in steps of 256 samples: 0x10 starts at 4096, and a high offset of
        // 1 adds 65536.
        offset = std::uint32_t(ch.highOffset) << 16 | std::uint32_t(param) << 8;
        // Past the end the tracker ignores it, or in old effects mode plays from the very end.
        if (offset >= sample->length)
            offset = m_oldEffects ? sample->length - 1 : 0;
    }
    tracker::Voice& out = m_pool->voices[std::size_t(index)];
    out.Start(sample, offset);
    out.channel = std::uint16_t(channel);
    // The reckoned position carries 16 fractional bits, and must match the offset the mixer voice
    // started from.
    v.reckoned = std::uint64_t(offset) << 16;
    ch.vibratoPosition = ch.tremoloPosition = 0;
    ch.retriggerCount = 0;
    ch.voice = index;
}

// Returns a voice that is free to overwrite, dealing first with the note the channel is playing.
// It leaves the channel without a voice until StartNote stores the new index.
std::int32_t Player::AllocateVoice(std::uint32_t channel)
{
    ChannelState& ch = m_channels[channel];
    const std::int32_t index = Foreground(channel);
    ch.voice = kNoVoice;
    if (index != kNoVoice) {
        VirtualVoice& old = m_voices[std::size_t(index)];
        const tracker::NewNoteAction action =
            ch.actionOverride >= 0 ? tracker::NewNoteAction(ch.actionOverride) : old.action;
        // Without instruments the old note is always cut, and its voice is used again at once.
        if (m_instrumentMode && action != tracker::NewNoteAction::kCut) {
            old.background = true;
            ApplyAction(old, action);
        } else {
            CutVoice(index);
            return index;
        }
    }
    // The voice with the channel's own number is preferred, then the lowest free one.
    if (!m_voices[channel].active)
        return std::int32_t(channel);
    for (std::uint32_t i = 0; i < m_voices.size(); ++i) {
        if (!m_voices[i].active)
            return std::int32_t(i);
    }
    // Every voice is taken: the quietest note in the background gives its voice up.
    std::int32_t quietest = kNoVoice;
    for (std::uint32_t i = 0; i < m_voices.size(); ++i) {
        const VirtualVoice& v = m_voices[i];
        if (v.background && (quietest == kNoVoice || v.finalVolume < m_voices[std::size_t(quietest)].finalVolume))
            quietest = std::int32_t(i);
    }
    // With no background note to give up, the voice numbered like the channel is taken, even if
    // another channel is playing on it; Foreground then no longer finds it for that channel.
    if (quietest == kNoVoice)
        quietest = std::int32_t(channel);
    CutVoice(quietest);
    return quietest;
}

void Player::DuplicateCheck(std::uint32_t channel, const tracker::Instrument& instrument, std::uint16_t sample,
                            std::uint8_t note)
{
    if (instrument.duplicateCheck == tracker::DuplicateCheck::kOff)
        return;
    for (VirtualVoice& v : m_voices) {
        // The voice StartNote has just been given is inactive at this point, so the new note
        // cannot match itself.
        if (!v.active || !v.background || v.host != channel || v.instrument != &instrument)
            continue;
        bool duplicate = false;
        switch (instrument.duplicateCheck) {
        case tracker::DuplicateCheck::kOff:
            break;
        case tracker::DuplicateCheck::kNote:
            // Compares notes as written in the pattern, before the instrument's note map.
            duplicate = v.note == note;
            break;
        case tracker::DuplicateCheck::kSample:
            duplicate = v.sampleNumber == sample;
            break;
        case tracker::DuplicateCheck::kInstrument:
            duplicate = true;
            break;
        }
        if (!duplicate)
            continue;
        switch (instrument.duplicateAction) {
        case tracker::DuplicateAction::kCut:
            // The index comes from the element's address, so the reference has to point into
            // m_voices, not to a copy. KeyOff and ApplyAction rely on the same.
            CutVoice(std::int32_t(&v - m_voices.data()));
            break;
        case tracker::DuplicateAction::kNoteOff:
            KeyOff(v);
            break;
        case tracker::DuplicateAction::kFade:
            v.fading = true;
            break;
        }
    }
}

void Player::ApplyAction(VirtualVoice& voice, tracker::NewNoteAction action)
{
    switch (action) {
    case tracker::NewNoteAction::kCut:
        CutVoice(std::int32_t(&voice - m_voices.data()));
        break;
    case tracker::NewNoteAction::kContinue:
        break;
    case tracker::NewNoteAction::kNoteOff:
        KeyOff(voice);
        break;
    case tracker::NewNoteAction::kFade:
        voice.fading = true;
        break;
    }
}

void Player::KeyOff(VirtualVoice& voice)
{
    voice.released = true;
    m_pool->voices[std::size_t(&voice - m_voices.data())].sustainHeld = false;
    // Without a volume envelope to end it, or with one that loops for ever, the note fades.
    const tracker::Instrument* ins = voice.instrument;
    // Without an instrument there is no fade: only the sustain is let go, and the sample plays on
    // from there.
    if (ins && (!voice.envelopes[0].on || ins->volumeEnvelope.loop))
        voice.fading = true;
}

// The channel's stored index is left as it is, since Foreground rejects an inactive voice.
void Player::CutVoice(std::int32_t index)
{
    m_voices[std::size_t(index)].active = false;
    m_pool->voices[std::size_t(index)].Stop();
}

}  // namespace it2
