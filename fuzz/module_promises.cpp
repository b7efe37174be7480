#include "module_promises.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tracker_module.h"

namespace promises {

namespace {

constexpr std::uint32_t kGuard = 16;
constexpr std::uint8_t kGuardByte = 0xA5;
constexpr std::int32_t kMaxLevel = 32768;
constexpr std::uint32_t kMaxChipVolume = 64;

bool Printable(const char* name)
{
    std::size_t len = 0;
    while (len < 32 && name[len] != 0) {
        const auto c = static_cast<unsigned char>(name[len]);
        if (c < 32 || c > 127)
            return false;
        ++len;
    }
    if (len == 32)
        return false;  // no terminator
    if (len > 0 && name[len - 1] == ' ')
        return false;  // trailing spaces are cut
    for (std::size_t i = len; i < 32; ++i) {
        if (name[i] != 0)
            return false;
    }
    return true;
}

// The slot whose data a voice reads, 0 for none, -1 for data that is no slot's. Mostly the
// sample its chip channel names.
std::int32_t SampleSlotOf(const CModuleFile& m, std::uint32_t named, const std::int8_t* data)
{
    if (data == nullptr)
        return 0;
    if (named > 0 && named < 32 && m.m_Samples[named].pData == data)
        return std::int32_t(named);
    for (std::int32_t k = 1; k < 32; ++k) {
        if (m.m_Samples[k].pData == data)
            return k;
    }
    return -1;
}

void Fold(std::uint64_t& h, std::uint64_t v)
{
    h = (h ^ v) * 0x100000001B3ull;
}

}  // namespace

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// A song of the PC trackers' formats: the names and counts the module shows for it, and its song
// as loaded.
void CheckTrackerLoaded(const CModuleFile& m, const tracker::TrackerModule& t)
{
    const tracker::Song& song = t.GetSong();
    Require(m.m_nChannels <= 32 && m.m_nChannels == std::min<std::uint32_t>(t.TraceChannels(), 32),
            "the channels shown are the trace's, 32 at most");
    Require(m.m_nPatternCount == 0, "no MOD pattern behind a tracker song");
    for (const auto& name : m.m_szNames)
        Require(Printable(name), "names hold bytes 32..127 and no trailing space");
    for (const tracker::Pattern& pattern : song.patterns)
        Require(pattern.cells.size() == std::size_t(pattern.rows) * song.channels, "every pattern is whole");
    for (const tracker::Sample& sample : song.samples) {
        if (sample.length == 0)
            continue;
        Require(sample.data.size() >= std::size_t(sample.length) + 1, "a sample's points and a guard after them");
        for (const tracker::Loop* loop : {&sample.loop, &sample.sustain}) {
            if (loop->kind != tracker::LoopKind::kNone)
                Require(loop->start < loop->end && loop->end <= sample.length, "a loop lies inside its sample");
        }
    }
    Require(m.GetSongLength() <= song.orders.size(), "song length within the order list");
}

void CheckLoaded(const CModuleFile& m)
{
    if (const tracker::TrackerModule* t = m.Tracker())
        return CheckTrackerLoaded(m, *t);
    Require(m.m_nChannels >= 1 && m.m_nChannels <= CModuleFile::kMaxChannels, "channel count 1..16");
    Require(m.m_nSamples == 15 || m.m_nSamples == 31, "sample count 15 or 31");
    bool endSeen = false;
    for (std::uint32_t i = 0; i <= CModuleFile::kFileOrders; ++i)
        endSeen = endSeen || m.m_Order[i] >= CModuleFile::kEndMarker;
    Require(endSeen, "an end marker at or before order 128");
    for (std::uint32_t i = 0; i < CModuleFile::kFileOrders; ++i) {
        if (m.m_Order[i] < CModuleFile::kEndMarker)
            Require(m.m_pPatterns[m.m_Order[i]] != nullptr, "every ordered pattern has a block");
    }
    for (const auto& name : m.m_szNames)
        Require(Printable(name), "names hold bytes 32..127 and no trailing space");
    for (std::uint32_t k = 0; k < 32; ++k) {
        const SampleSlot& s = m.m_Samples[k];
        Require(s.nLength >= 0 && s.nLength <= 131070, "sample length within a 16-bit word count");
        Require((s.nLength == 0) == (s.pData == nullptr), "data exactly for non-empty samples");
        Require(s.nVolume >= 0 && s.nVolume <= 256, "volume 0..256");
        if (k == 0 || k > m.m_nSamples)
            Require(s.nLength == 0, "no sample beyond the file's slots");
        if (s.nLength == 0)
            continue;
        const bool noLoop = s.nLoopStart == 0 && s.nLoopEnd == 0;
        const bool goodLoop = s.nLoopStart >= 0 && s.nLoopStart < s.nLoopEnd && s.nLoopEnd <= s.nLength &&
                              s.nLoopEnd - s.nLoopStart > 4;
        Require(noLoop || goodLoop, "a loop lies inside its sample and is longer than 4 points");
        Require(s.pData[s.nLength] == s.pData[s.nLength - 1], "the last point is repeated");
    }
    Require(m.GetSongLength() <= CModuleFile::kFileOrders, "song length 0..128");
}

bool LoopingSongMayEnd(const CModuleFile& m)
{
    // A tracker song whose order list names no pattern it can play ends even when it loops.
    return m.IsProTracker() || m.Tracker() != nullptr || m.m_Order[0] >= CModuleFile::kEndMarker;
}

// ProTracker mode's voices play from one block of all the samples: inside it, always.
void CheckProTrackerVoices(const CModuleFile& m)
{
    const std::uint32_t limit = (m.SampleBlockBytes() - 1) << 10;
    for (std::uint32_t c = 0; c < m.m_nChannels; ++c) {
        const VoiceState& v = m.VoiceAt(c);
        Require(v.nMixVolume >= 0 && v.nMixVolume <= 256, "mix volume 0..256");
        const ChipChannel chip = m.GetChipChannel(c);
        Require(chip.nVolume <= kMaxChipVolume, "chip volume 0..64");
        Require(chip.nSample < 32, "chip sample 0..31");
        if (v.nEnd == 0)
            continue;
        Require(v.pSample != nullptr, "a sounding voice has its block");
        Require(v.nPos < v.nEnd && v.nEnd <= limit, "a voice plays inside the sample block");
        Require(v.nLoopStart < v.nLoopEnd && v.nLoopEnd <= limit, "a voice's loop lies inside the sample block");
    }
}

// A tracker song's voices read inside their samples, and its channels show sane values.
void CheckTrackerVoices(const tracker::TrackerModule& t)
{
    const tracker::VoicePool& pool = t.Voices();
    Require(pool.used <= tracker::VoicePool::kVoices, "voices in use within the pool");
    for (std::uint32_t v = 0; v < pool.used; ++v) {
        const tracker::Voice& voice = pool.voices[v];
        Require(voice.volume <= tracker::Voice::kFullVolume, "a voice's volume 0..1");
        Require(voice.pan <= 256, "a voice's pan 0..256");
        if (!voice.Sounding() || voice.sample->adlib)
            continue;
        const std::vector<tracker::Sample>& samples = t.GetSong().samples;
        Require(voice.sample >= samples.data() && voice.sample < samples.data() + samples.size(),
                "a sounding voice plays one of the song's samples");
        Require((voice.position >> tracker::kFractionBits) < voice.sample->data.size(),
                "a voice's position lies inside its sample's block");
    }
    for (std::uint32_t c = 0; c < t.TraceChannels(); ++c) {
        const tracker::TraceChannel trace = t.Trace(c);
        Require(trace.volume <= 1024, "a channel's volume 0..1024");
        Require(trace.sample <= t.GetSong().samples.size(), "a channel's sample is one of the song's");
    }
}

void CheckVoices(const CModuleFile& m)
{
    if (const tracker::TrackerModule* t = m.Tracker())
        return CheckTrackerVoices(*t);
    if (m.IsProTracker())
        return CheckProTrackerVoices(m);
    for (std::uint32_t c = 0; c < m.m_nChannels; ++c) {
        const VoiceState& v = m.m_Channels[c];
        Require(v.nMixVolume >= 0 && v.nMixVolume <= 256, "mix volume 0..256");
        const ChipChannel chip = m.GetChipChannel(c);
        Require(chip.nVolume <= kMaxChipVolume, "chip volume 0..64");
        Require(chip.nSample < 32, "chip sample 0..31");
        if (v.nEnd == 0 || v.pSample == nullptr)
            continue;
        const std::int32_t owner = SampleSlotOf(m, chip.nSample, v.pSample);
        Require(owner > 0, "a sounding channel points at a loaded sample");
        const auto limit = std::uint32_t(m.m_Samples[owner].nLength) << 10;
        Require(v.nEnd <= limit, "a channel's end lies inside its sample");
        Require(v.nPos < v.nEnd, "a channel's position lies before its end");
        Require(v.nLoopEnd == 0 || (v.nLoopStart < v.nLoopEnd && v.nLoopEnd <= limit),
                "a channel's loop lies inside its sample");
    }
}

void CheckLevels(const CModuleFile& m, bool metering, std::uint32_t mutedDuringLastRender)
{
    const std::int32_t* tick = m.TickPeaks();
    const std::int32_t* running = m.RunningPeaks();
    for (std::uint32_t c = 0; c < 32; ++c) {
        Require(tick[c] >= 0 && tick[c] <= kMaxLevel && running[c] >= 0 && running[c] <= kMaxLevel,
                "levels 0..32768");
        if (!metering || c >= m.m_nChannels)
            Require(tick[c] == 0 && running[c] == 0, "no level without metering or beyond the song's channels");
        if ((mutedDuringLastRender >> c) & 1)
            Require(running[c] == 0, "no level for a muted channel");
    }
}

std::uint32_t RenderChecked(CModuleFile& m, std::vector<std::uint8_t>& buf, std::uint32_t size, ITickObserver* observer)
{
    buf.assign(size + kGuard, kGuardByte);
    const bool endedBefore = m.HasEnded();
    const std::uint32_t frames = m.Render(buf.data(), size, observer);
    const std::uint32_t whole = size / m.BytesPerFrame();
    if (endedBefore || whole == 0)
        Require(frames == 0, "nothing rendered after the end or into less than a frame");
    else if (m.Options().end.passes != 0)
        Require(frames <= whole, "a song ending after its passes stops inside the buffer at the most");
    else
        Require(frames == whole, "a call that renders fills every whole frame");
    // The buffer that holds the end of a song's last pass is mixed whole and cut where the pass
    // ends: what lies after the frames it keeps is scratch, but nothing past the whole frames.
    const std::uint32_t written = m.Options().end.passes != 0 ? whole : frames;
    for (std::uint32_t i = written * m.BytesPerFrame(); i < size + kGuard; ++i)
        Require(buf[i] == kGuardByte, "no byte written beyond the frames returned");
    CheckVoices(m);
    if (m.m_bStereo && m.Options().separation == 0u) {
        const std::uint32_t half = m.BytesPerFrame() / 2;
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::uint8_t* frame = buf.data() + std::size_t(f) * m.BytesPerFrame();
            Require(std::equal(frame, frame + half, frame + half), "no separation puts the same on both sides");
        }
    }
    return frames;
}

bool Picture::operator==(const Picture& o) const
{
    if (speed != o.speed || tempo != o.tempo || ticksLeft != o.ticksLeft || tickFrames != o.tickFrames ||
        pattern != o.pattern || order != o.order || nextOrder != o.nextOrder || row != o.row || passes != o.passes ||
        rowTick != o.rowTick || led != o.led || channels != o.channels)
        return false;
    for (std::uint32_t c = 0; c < channels; ++c) {
        if (!(channel[c] == o.channel[c]))
            return false;
    }
    return true;
}

Picture PictureOf(const CModuleFile& m)
{
    Picture p{};
    p.speed = m.m_nSpeed;
    p.tempo = m.m_nTempo;
    p.ticksLeft = m.m_nTicksLeft;
    p.tickFrames = m.m_nTickFrames;
    p.pattern = m.m_nPattern;
    p.order = m.m_nOrder;
    p.nextOrder = m.m_nNextOrder;
    p.row = m.m_nRow;
    p.passes = m.m_nPasses;
    p.rowTick = m.GetRowTick();
    p.led = m.m_bLedFilter;
    p.channels = m.m_nChannels;
    for (std::uint32_t c = 0; c < m.m_nChannels; ++c) {
        const VoiceState& v = m.VoiceAt(c);
        const ChipChannel chip = m.GetChipChannel(c);
        p.channel[c] = Picture::Channel{v.nPos,      v.nStep,         v.nEnd,      v.nLoopStart,
                                        v.nLoopEnd,  SampleSlotOf(m, chip.nSample, v.pSample), v.nLastOut, v.nMixVolume,
                                        chip.nPeriod, chip.nVolume,   chip.nSample};
    }
    return p;
}

void TickLog::Expect(std::uint64_t framesBefore, std::uint32_t frames)
{
    m_base = framesBefore;
    m_limit = frames;
    m_last = -1;
}

void TickLog::OnTick(const CModuleFile& m, std::uint32_t frameOffset)
{
    Require(frameOffset < m_limit, "a tick falls inside the buffer being rendered");
    Require(std::int64_t(frameOffset) > m_last, "ticks come in the order of their frames");
    m_last = frameOffset;
    ++m_ticks;
    Fold(m_hash, m_base + frameOffset);
    Fold(m_hash, m.GetSongPosition());
    Fold(m_hash, m.GetRowTick());
    for (std::uint32_t c = 0; c < m.m_nChannels; ++c) {
        const ChipChannel chip = m.GetChipChannel(c);
        Require(chip.nVolume <= kMaxChipVolume, "chip volume 0..64 as a tick sees it");
        Fold(m_hash, chip.nPeriod);
        Fold(m_hash, chip.nVolume << 8 | chip.nSample);
    }
}

}  // namespace promises
