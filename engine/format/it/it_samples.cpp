#include <algorithm>

#include "byte_reader.h"
#include "it_decompress.h"
#include "it_format.h"
#include "it_sections.h"

namespace itformat {

namespace {

tracker::Loop LoopOf(bool on, bool pingPong, std::uint32_t start, std::uint32_t end, std::uint32_t length)
{
    tracker::Loop loop;
    end = std::min(end, length);
    if (on && start < end) {
        loop.kind = pingPong ? tracker::LoopKind::kPingPong : tracker::LoopKind::kForward;
        loop.start = start;
        loop.end = end;
    }
    return loop;
}

// Plain points: 8 or 16 bits, signed or not, either byte order for 16, deltas or levels.
void Convert(const std::uint8_t* in, std::uint32_t points, bool sixteen, std::uint8_t convert, std::int16_t* out)
{
    std::int32_t sum = 0;
    for (std::uint32_t i = 0; i < points; ++i) {
        std::int32_t v;
        if (sixteen) {
            const std::uint8_t* p = in + 2 * i;
            const std::uint16_t raw = (convert & kConvertBigEndian) ? std::uint16_t(p[0] << 8 | p[1])
                                                                    : std::uint16_t(p[0] | p[1] << 8);
            v = (convert & kConvertSigned) ? std::int16_t(raw) : std::int32_t(raw) - 32768;
        } else {
            v = (convert & kConvertSigned) ? std::int8_t(in[i]) : std::int32_t(in[i]) - 128;
        }
        if (convert & kConvertDelta) {
            sum += v;
            v = sixteen ? std::int16_t(sum) : std::int8_t(sum);
        }
        out[i] = std::int16_t(sixteen ? v : v * 256);
    }
}

}  // namespace

std::string ReadSample(std::span<const std::uint8_t> file, std::size_t offset, tracker::Sample& out)
{
    tracker::ByteReader r(file.data(), file.size());
    if (!r.HasAt(offset, kSampleHeaderSize))
        return "its header runs past the end of the file";
    r.Seek(offset);
    char signature[4];
    r.Read(reinterpret_cast<std::uint8_t*>(signature), 4);
    if (!std::equal(signature, signature + 4, kSampleSignature))
        return "its header does not start with IMPS";
    out.fileName = r.Text(12);
    r.Skip(1);
    out.globalVolume = std::min<std::uint8_t>(r.U8(), 64);
    const std::uint8_t flags = r.U8();
    out.volume = std::min<std::uint8_t>(r.U8(), 64);
    out.name = r.Text(26);
    const std::uint8_t convert = r.U8();
    const std::uint8_t pan = r.U8();
    out.hasPan = (pan & kPanUsed) != 0;
    out.pan = std::uint8_t(std::min(255, (pan & 0x7F) * 4));
    std::uint32_t length = r.U32();
    const std::uint32_t loopStart = r.U32();
    const std::uint32_t loopEnd = r.U32();
    const std::uint32_t c5 = r.U32();
    const std::uint32_t sustainStart = r.U32();
    const std::uint32_t sustainEnd = r.U32();
    const std::uint32_t dataOffset = r.U32();
    // Speed, depth, the rate at which the depth grows, and the waveform.
    out.vibratoRate = std::min<std::uint8_t>(r.U8(), 64);
    out.vibratoDepth = std::min<std::uint8_t>(r.U8(), 64);
    out.vibratoSweep = r.U8();
    out.vibratoType = r.U8() & 3;
    out.c5Speed = c5 == 0 ? 8363 : std::min<std::uint32_t>(c5, 9999999);
    out.sixteenBit = (flags & kSample16Bit) != 0;
    out.stereo = (flags & kSampleStereo) != 0;
    if (!(flags & kSampleHasData))
        length = 0;
    // The tracker's own limit on a sample; a header past it is damaged.
    if (length > 0x4000000)
        return "it claims " + std::to_string(length) + " points";
    out.length = length;
    out.loop = LoopOf(flags & kSampleLoop, flags & kSamplePingPongLoop, loopStart, loopEnd, length);
    out.sustain = LoopOf(flags & kSampleSustainLoop, flags & kSamplePingPongSustain, sustainStart, sustainEnd, length);
    out.data.assign(std::size_t(length) + tracker::Sample::kGuardPoints, 0);
    if (length == 0)
        return {};
    if (dataOffset > file.size())
        return "its points start past the end of the file";
    const std::span<const std::uint8_t> rest = file.subspan(dataOffset);
    if (flags & kSampleCompressed) {
        const CompressedSample packed{length, out.sixteenBit, (convert & kConvertDelta) != 0};
        const DecompressOutcome outcome = Decompress(rest, packed, out.data.data());
        if (!outcome.ok)
            return outcome.failure;
    } else {
        const std::size_t bytes = std::size_t(length) * (out.sixteenBit ? 2 : 1);
        if (rest.size() < bytes)
            return "its points run past the end of the file";
        Convert(rest.data(), length, out.sixteenBit, convert, out.data.data());
    }
    std::fill(out.data.begin() + length, out.data.end(), out.data[length - 1]);
    return {};
}

}  // namespace itformat
