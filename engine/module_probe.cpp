#include "module_probe.h"

#include "format_table.h"
#include "mod_format.h"

namespace {

using namespace modformat;

constexpr std::uint32_t kMaxSongLength = 128;
constexpr std::uint32_t kMaxVolume = 64;
constexpr std::uint32_t kMaxFinetune = 15;

// Names are text padded with NUL bytes: a control byte in one is a sign of some other kind of file.
bool IsNameField(const std::uint8_t* field, std::uint32_t bytes)
{
    for (std::uint32_t i = 0; i < bytes; ++i) {
        if (field[i] != 0 && field[i] < ' ')
            return false;
    }
    return true;
}

bool LooksLike15SampleModule(const std::uint8_t* head, std::uint64_t fileSize)
{
    constexpr std::uint32_t kOrdersAt = OrderListEnd(kSamples15) - kOrderListBytes;
    constexpr std::uint32_t kSongLengthAt = kOrdersAt - kSongLengthPairBytes;
    // At least part of a pattern behind the header: the loader needs one.
    if (fileSize <= FirstPatternOffset(kSamples15))
        return false;
    if (!IsNameField(head + kTitleOffset, kTitleBytes))
        return false;
    for (std::uint32_t k = 0; k < kSamples15; ++k) {
        const std::uint8_t* header = head + kSampleHeadersOffset + k * kSampleHeaderBytes;
        if (!IsNameField(header, kSampleNameBytes) || header[kHeaderVolume] > kMaxVolume ||
            header[kHeaderFinetune] > kMaxFinetune)
            return false;
    }
    const std::uint32_t songLength = head[kSongLengthAt];
    if (songLength == 0 || songLength > kMaxSongLength)
        return false;
    for (std::uint32_t i = 0; i < songLength; ++i) {
        if (head[kOrdersAt + i] >= kMaxPatterns)
            return false;
    }
    return true;
}

}  // namespace

bool LooksLikeModule(const std::uint8_t* head, std::size_t headBytes, std::uint64_t fileSize)
{
    if (!head || headBytes > fileSize)
        return false;
    // The PC trackers' formats carry their signatures near the start.
    if (tracker::FormatOf(head, headBytes) != nullptr)
        return true;
    if (headBytes >= kModuleProbeBytes && fileSize > FirstPatternOffset(kSamples31) &&
        SignatureChannels(head + kSignatureOffset) != 0)
        return true;
    return headBytes >= OrderListEnd(kSamples15) && LooksLike15SampleModule(head, fileSize);
}
