// Fuzz target: arbitrary bytes as a module file.
//
// Each input is loaded in four output formats, with looping off and on, and then played for a
// few seconds while the position is thrown around the way the window and the command line can
// throw it: extreme seeks, pattern jumps, duration walks, odd buffer sizes. A fifth load checks
// that the sound does not depend on how it is cut into buffers. Each load takes sound options
// picked from the input (separation, interpolation, the Amiga output, muted channels, levels). Besides the
// sanitizers, the target checks what a loaded module and the mixer promise and traps on any
// breach, so a wrong result counts as a crash too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "module_file.h"
#include "quality.h"

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// The loader takes a path, so every input goes through one in-memory file that stays open for
// the life of the process; its /proc/self/fd name opens afresh at offset 0.
class InputFile {
public:
    InputFile()
    {
        m_fd = memfd_create("zorbu-fuzz-input", MFD_CLOEXEC);
        Require(m_fd >= 0, "memfd_create");
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    const char* Write(const std::uint8_t* data, std::size_t size)
    {
        Require(ftruncate(m_fd, 0) == 0, "ftruncate");
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            Require(n > 0, "pwrite");
            done += static_cast<std::size_t>(n);
        }
        return m_path.c_str();
    }

private:
    int m_fd = -1;
    std::string m_path;
};

// A small deterministic generator, seeded from the input, so a crash replays exactly.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<std::uint32_t>(m_state >> 11);
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint64_t m_state;
};

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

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

// What every usable module guarantees to the sequencer, the mixer and the view.
void CheckLoaded(const CModuleFile& m)
{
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
}

// After any call: a sounding channel reads inside its own sample.
void CheckChannels(const CModuleFile& m)
{
    for (std::uint32_t c = 0; c < m.m_nChannels; ++c) {
        const ChannelState& ch = m.m_Channels[c];
        Require(ch.nMixVolume >= 0 && ch.nMixVolume <= 256, "mix volume 0..256");
        if (ch.nEnd == 0 || ch.pSample == nullptr)
            continue;
        std::uint32_t owner = 0;
        for (std::uint32_t k = 1; k < 32; ++k) {
            if (m.m_Samples[k].pData == ch.pSample)
                owner = k;
        }
        Require(owner != 0, "a sounding channel points at a loaded sample");
        const auto limit = std::uint32_t(m.m_Samples[owner].nLength) << 10;
        Require(ch.nEnd <= limit, "a channel's end lies inside its sample");
        Require(ch.nPos < ch.nEnd, "a channel's position lies before its end");
    }
}

constexpr std::uint32_t kGuard = 16;
constexpr std::uint8_t kGuardByte = 0xA5;

// Renders into a buffer with guard bytes behind it and checks the result against the size.
std::uint32_t RenderChecked(CModuleFile& m, std::vector<std::uint8_t>& buf, std::uint32_t size)
{
    buf.assign(size + kGuard, kGuardByte);
    const bool endedBefore = m.HasEnded();
    const std::uint32_t frames = m.Render(buf.data(), size);
    const std::uint32_t whole = size / m.BytesPerFrame();
    if (endedBefore || whole == 0)
        Require(frames == 0, "nothing rendered after the end or into less than a frame");
    else
        Require(frames == whole, "a call that renders fills every whole frame");
    for (std::uint32_t i = frames * m.BytesPerFrame(); i < size + kGuard; ++i)
        Require(buf[i] == kGuardByte, "no byte written beyond the frames returned");
    CheckChannels(m);
    return frames;
}

// The sound options of one load, from the generator, over the given options: the classic sound
// half of the time.
struct Sound {
    PlaybackOptions options;
    bool metering = false;
};

Sound PickSound(Rng& rng, const PlaybackOptions& base = {})
{
    Sound s{base};
    if (rng.Below(2) == 0)
        return s;
    if (rng.Below(2) == 0)
        s.options.separation = rng.Below(101);
    s.options.interpolation = static_cast<Interpolation>(rng.Below(3));
    s.options.amiga = static_cast<AmigaOutput>(rng.Below(3));
    if (rng.Below(3) == 0)
        s.options.mutedChannels = rng.Next();
    s.metering = rng.Below(2) == 0;
    return s;
}

// Longest one pass can take: 128 orders of 64 rows, 31 ticks a row at 78 ms a tick.
constexpr std::uint32_t kMaxDurationSeconds = (128u * 64u * 31u * 78u + 500u) / 1000u;

void Exercise(const char* path, int quality, bool loop, Rng& rng)
{
    const OutputFormat format = QualityFormat(quality);
    const Sound sound = PickSound(rng);
    CModuleFile m(path, format.nRate, format.b16Bit, format.bStereo, loop, sound.options);
    m.SetLevelMetering(sound.metering);
    Require(m.m_nLoadState <= 2, "load state 0, 1 or 2");
    std::vector<std::uint8_t> buf;
    if (m.m_nLoadState != 2) {
        Require(m.Render(nullptr, 4096) == 0, "an unusable module renders nothing");
        buf.assign(4096, 0);
        Require(m.Render(buf.data(), 4096) == 0, "an unusable module renders nothing");
        return;
    }
    CheckLoaded(m);
    Require(m.BytesPerFrame() == format.nBytesPerFrame, "bytes per frame follow the format");

    const std::uint32_t length = m.GetSongLength();
    Require(length <= CModuleFile::kFileOrders, "song length 0..128");
    const std::uint32_t duration = m.GetSongDuration();
    Require(duration <= kMaxDurationSeconds, "a duration within one pass of 128 orders");

    // The document's position range and its two jumps.
    const auto posMax = static_cast<std::int32_t>(length * 64);
    const auto prev = [&] {
        const std::uint32_t p = m.GetSongPosition();
        m.SetSongPosition((p < 64 ? 0 : p - 64) & 0xFFC0);
    };
    const auto next = [&] {
        std::int64_t p = std::int64_t(m.m_nOrder + 1) * 64 + m.m_nRow;
        if (p >= posMax)
            p = posMax - 1;
        m.SetSongPosition(static_cast<SongPosition>(p) & 0xFFC0);
    };
    const SongPosition extremes[] = {
        0, 1, 63, 64, 8127, 8128, 8191, 8192, 8197, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
        static_cast<SongPosition>(posMax), static_cast<SongPosition>(posMax - 1),
        static_cast<SongPosition>(posMax + 63),
    };

    // A few seconds of sound, at most, whatever the format.
    std::uint64_t framesLeft = std::uint64_t(format.nRate) * 3;
    m.SetSongPosition(0);
    for (int step = 0; step < 400 && framesLeft > 0; ++step) {
        switch (rng.Below(16)) {
        case 0:
            m.SetSongPosition(extremes[rng.Below(sizeof extremes / sizeof extremes[0])]);
            break;
        case 1:
            m.SetSongPosition(rng.Next());
            break;
        case 2:
            prev();
            break;
        case 3:
            next();
            break;
        case 4:
            Require(m.GetSongDuration() == duration, "the duration walk leaves the song alone");
            Require(m.GetSongLength() == length, "the song length stays");
            break;
        case 5:
            Require(m.Render(nullptr, 4096) == 0, "a null buffer renders nothing");
            break;
        case 6:
            RenderChecked(m, buf, rng.Below(format.nBytesPerFrame + 1));  // less than two frames
            break;
        default: {
            // Mostly the player's own 100 ms buffers, sometimes odd sizes.
            std::uint32_t size = BufferFrames(format) * format.nBytesPerFrame;
            if (rng.Below(4) == 0)
                size = rng.Below(20000) + 1;
            const std::uint32_t frames = RenderChecked(m, buf, size);
            framesLeft -= frames < framesLeft ? frames : framesLeft;
            if (loop && frames > 0 && m.m_Order[0] < CModuleFile::kEndMarker)
                Require(!m.HasEnded(), "a looping song never ends");
            break;
        }
        }
    }
}

// The sound cannot depend on how the caller cuts it into buffers: two copies of the module, one
// rendered in the player's buffers and one in pieces of random size (single frames included),
// must give the same bytes; with a song end of a number of passes, up to the same last frame.
void CompareChunking(const char* path, int quality, bool loop, const PlaybackOptions& options, Rng& rng)
{
    const OutputFormat format = QualityFormat(quality);
    const Sound sound = PickSound(rng, options);
    CModuleFile whole(path, format.nRate, format.b16Bit, format.bStereo, loop, sound.options);
    if (whole.m_nLoadState != 2)
        return;
    CModuleFile pieces(path, format.nRate, format.b16Bit, format.bStereo, loop, sound.options);
    pieces.SetLevelMetering(sound.metering);
    Require(pieces.m_nLoadState == 2, "the same file loads the same way twice");
    whole.SetSongPosition(0);
    pieces.SetSongPosition(0);

    const std::uint32_t frameBytes = format.nBytesPerFrame;
    const std::uint32_t total = format.nRate;  // one second
    std::vector<std::uint8_t> a(std::size_t(total) * frameBytes), b(a.size());
    std::uint32_t doneA = 0, doneB = 0;
    while (doneA < total) {
        const std::uint32_t n = std::min(BufferFrames(format), total - doneA);
        const std::uint32_t got = whole.Render(a.data() + std::size_t(doneA) * frameBytes, n * frameBytes);
        if (got == 0)
            break;
        doneA += got;
    }
    while (doneB < total) {
        std::uint32_t n = rng.Below(4) == 0 ? 1 : rng.Below(3000) + 1;
        n = std::min(n, total - doneB);
        const std::uint32_t got = pieces.Render(b.data() + std::size_t(doneB) * frameBytes, n * frameBytes);
        if (got == 0)
            break;
        doneB += got;
    }
    // The call in which a song ends still fills its whole buffer, so where the output stops
    // depends on the cut; up to there, every frame must agree.
    const std::uint32_t common = std::min(doneA, doneB);
    Require(std::equal(a.begin(), a.begin() + std::ptrdiff_t(common) * frameBytes, b.begin()),
            "the same frames however the buffers are cut");
    if (options.end.passes != 0)
        Require(doneA == doneB, "the end of the last pass, or of its fade, is the same frame however cut");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file;
    const char* path = file.Write(data, size);
    const std::uint64_t hash = Fnv1a(data, size);
    Rng rng(hash);
    // Four of the twelve formats, stepping by 5 so that both sample sizes, both channel layouts
    // and several rates come up; looping alternates.
    const int first = static_cast<int>(hash % kQualityCount);
    for (int i = 0; i < 4; ++i) {
        try {
            Exercise(path, (first + 5 * i) % kQualityCount, (i & 1) != 0, rng);
        } catch (const CFileException&) {
            Require(false, "an in-memory file never fails to read");
        }
    }
    CompareChunking(path, static_cast<int>((hash >> 8) % kQualityCount), (hash & 0x100) != 0, {}, rng);
    // One or two passes, and a fade of up to a fifth of a second, or none.
    PlaybackOptions ending;
    ending.end = {1 + static_cast<std::uint32_t>((hash >> 16) & 1), static_cast<std::uint32_t>((hash >> 17) % 200)};
    CompareChunking(path, static_cast<int>((hash >> 24) % kQualityCount), false, ending, rng);
    return 0;
}
