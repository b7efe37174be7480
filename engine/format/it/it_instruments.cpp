#include <algorithm>

#include "byte_reader.h"
#include "it_format.h"
#include "it_sections.h"

namespace itformat {

namespace {

void ReadKeyboard(tracker::ByteReader& r, tracker::Instrument& out)
{
    for (std::uint32_t i = 0; i < tracker::kLastNote; ++i) {
        const std::uint8_t note = r.U8();
        const std::uint8_t sample = r.U8();
        out.noteMap[i] = std::uint8_t(std::min<std::uint32_t>(note, kFileLastNote) + 1);
        out.noteSample[i] = sample;
    }
}

// The new layout's envelope: flags, node count, loop and sustain nodes, 25 nodes of (value, tick).
void ReadEnvelope(tracker::ByteReader& r, bool pan, tracker::Envelope& out)
{
    const std::uint8_t flags = r.U8();
    const std::uint32_t count = std::min<std::uint32_t>(r.U8(), kEnvelopeNodes);
    out.loopStart = r.U8();
    out.loopEnd = r.U8();
    out.sustainStart = r.U8();
    out.sustainEnd = r.U8();
    out.points.clear();
    for (std::uint32_t i = 0; i < kEnvelopeNodes; ++i) {
        const std::int8_t value = std::int8_t(r.U8());
        const std::uint16_t tick = r.U16();
        if (i < count) {
            const std::int8_t limit = pan ? 32 : 64;
            out.points.push_back({tick, std::clamp<std::int8_t>(value, pan ? std::int8_t(-32) : std::int8_t(0), limit)});
        }
    }
    out.enabled = (flags & kEnvelopeOn) != 0 && !out.points.empty();
    out.loop = (flags & kEnvelopeLoop) != 0 && out.loopStart <= out.loopEnd && out.loopEnd < out.points.size();
    out.sustain = (flags & kEnvelopeSustain) != 0 && out.sustainStart <= out.sustainEnd &&
                  out.sustainEnd < out.points.size();
    out.filter = (flags & kEnvelopeFilter) != 0;
}

// Nodes must not go back in time; a file whose nodes do is read with the later ones held at the
// tick before, so that the envelope's walk always moves on.
void OrderNodes(tracker::Envelope& envelope)
{
    for (std::size_t i = 1; i < envelope.points.size(); ++i)
        envelope.points[i].tick = std::max(envelope.points[i].tick, envelope.points[i - 1].tick);
}

void ReadOld(tracker::ByteReader& r, tracker::Instrument& out)
{
    const std::size_t start = r.Offset() - 4;
    out.fileName = r.Text(12);
    r.Skip(1);
    const std::uint8_t flags = r.U8();
    tracker::Envelope& env = out.volumeEnvelope;
    env.loopStart = r.U8();
    env.loopEnd = r.U8();
    env.sustainStart = r.U8();
    env.sustainEnd = r.U8();
    r.Skip(2);
    // The old fadeout counts in halves of the new one's steps.
    out.fadeout = std::uint16_t(std::min<std::uint32_t>(r.U16(), 128) * 2);
    out.newNoteAction = tracker::NewNoteAction(std::min<std::uint8_t>(r.U8(), 3));
    out.duplicateCheck = r.U8() ? tracker::DuplicateCheck::kNote : tracker::DuplicateCheck::kOff;
    r.Skip(4);
    out.name = r.Text(26);
    r.Seek(start + kKeyboardOffset);
    ReadKeyboard(r, out);
    r.Seek(start + kOldEnvelopeNodesOffset);
    for (std::uint32_t i = 0; i < kEnvelopeNodes; ++i) {
        const std::uint8_t tick = r.U8();
        const std::uint8_t value = r.U8();
        if (tick == 0xFF)
            break;
        env.points.push_back({tick, std::int8_t(std::min<std::uint8_t>(value, 64))});
    }
    env.enabled = (flags & kEnvelopeOn) != 0 && !env.points.empty();
    env.loop = (flags & kEnvelopeLoop) != 0 && env.loopStart <= env.loopEnd && env.loopEnd < env.points.size();
    env.sustain = (flags & kEnvelopeSustain) != 0 && env.sustainStart <= env.sustainEnd &&
                  env.sustainEnd < env.points.size();
}

void ReadNew(tracker::ByteReader& r, tracker::Instrument& out)
{
    const std::size_t start = r.Offset() - 4;
    out.fileName = r.Text(12);
    r.Skip(1);
    out.newNoteAction = tracker::NewNoteAction(std::min<std::uint8_t>(r.U8(), 3));
    out.duplicateCheck = tracker::DuplicateCheck(std::min<std::uint8_t>(r.U8(), 3));
    out.duplicateAction = tracker::DuplicateAction(std::min<std::uint8_t>(r.U8(), 2));
    out.fadeout = std::min<std::uint16_t>(r.U16(), 1024);
    out.pitchPanSeparation = std::clamp<std::int8_t>(std::int8_t(r.U8()), -32, 32);
    out.pitchPanCenter = std::min<std::uint8_t>(r.U8(), kFileLastNote);
    out.globalVolume = std::min<std::uint8_t>(r.U8(), 128);
    const std::uint8_t pan = r.U8();
    out.hasPan = (pan & kPanUsed) == 0;
    out.pan = std::min<std::uint8_t>(pan & 0x7F, 64);
    out.randomVolume = std::min<std::uint8_t>(r.U8(), 100);
    out.randomPan = std::min<std::uint8_t>(r.U8(), 64);
    r.Skip(4);
    out.name = r.Text(26);
    const std::uint8_t cutoff = r.U8();
    const std::uint8_t resonance = r.U8();
    out.hasCutoff = (cutoff & 0x80) != 0;
    out.cutoff = cutoff & 0x7F;
    out.hasResonance = (resonance & 0x80) != 0;
    out.resonance = resonance & 0x7F;
    r.Seek(start + kKeyboardOffset);
    ReadKeyboard(r, out);
    tracker::Envelope* envelopes[3] = {&out.volumeEnvelope, &out.panEnvelope, &out.pitchEnvelope};
    for (int i = 0; i < 3; ++i) {
        r.Seek(start + kEnvelopeOffsets[i]);
        ReadEnvelope(r, i > 0, *envelopes[i]);
    }
    out.volumeEnvelope.filter = out.panEnvelope.filter = false;
}

}  // namespace

std::string ReadInstrument(std::span<const std::uint8_t> file, std::size_t offset, bool oldLayout,
                           tracker::Instrument& out)
{
    tracker::ByteReader r(file.data(), file.size());
    const std::size_t size = oldLayout ? kOldInstrumentSize : kNewInstrumentSize;
    if (!r.HasAt(offset, size))
        return "it runs past the end of the file";
    r.Seek(offset);
    char signature[4];
    r.Read(reinterpret_cast<std::uint8_t*>(signature), 4);
    if (!std::equal(signature, signature + 4, kInstrumentSignature))
        return "it does not start with IMPI";
    if (oldLayout)
        ReadOld(r, out);
    else
        ReadNew(r, out);
    OrderNodes(out.volumeEnvelope);
    OrderNodes(out.panEnvelope);
    OrderNodes(out.pitchEnvelope);
    return {};
}

}  // namespace itformat
