#include "module_checks.h"

#include <cstring>

namespace hardening {

namespace {

std::uint32_t ChannelsOfSignature(const std::uint8_t* s)
{
    auto digit = [](std::uint8_t c) { return c >= '1' && c <= '9'; };
    if (std::memcmp(s, "M.K.", 4) == 0)
        return 4;
    if (std::memcmp(s, "FLT", 3) == 0 && digit(s[3]))
        return s[3] - '0';
    if (digit(s[0]) && std::memcmp(s + 1, "CHN", 3) == 0)
        return s[0] - '0';
    if (s[0] == '1' && s[1] >= '0' && s[1] <= '6' && s[2] == 'C' && s[3] == 'H')
        return 10 + s[1] - '0';
    return 0;
}

}  // namespace

std::uint32_t ExpectedLoadState(const std::vector<std::uint8_t>& bytes)
{
    std::uint8_t sig[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && 1080 + i < bytes.size(); ++i)
        sig[i] = bytes[1080 + i];
    const std::uint32_t channels = ChannelsOfSignature(sig);
    const bool thirtyOne = channels != 0;
    const std::size_t orderAt = thirtyOne ? 952 : 472;
    const std::size_t patternsAt = thirtyOne ? 1084 : 600;
    const std::size_t patternBytes = std::size_t(thirtyOne ? channels : 4) * 256;
    if (bytes.size() < orderAt + 128)
        return 1;
    std::size_t patterns = 0;
    for (std::size_t i = 0; i < 128; ++i) {
        if (bytes[orderAt + i] < 64 && bytes[orderAt + i] + 1u > patterns)
            patterns = bytes[orderAt + i] + 1u;
    }
    if (patterns == 0)
        return 1;
    return bytes.size() > patternsAt + (patterns - 1) * patternBytes ? 2 : 1;
}

std::string BrokenInvariant(const CModuleFile& m)
{
    if (m.m_nLoadState != 2)
        return "not loaded";
    if (m.m_nChannels < 1 || m.m_nChannels > 16)
        return "channel count " + std::to_string(m.m_nChannels);
    if (m.m_nSamples != 15 && m.m_nSamples != 31)
        return "sample count " + std::to_string(m.m_nSamples);
    bool end = false;
    for (int i = 0; i <= 128; ++i)
        end = end || m.m_Order[i] >= 64;
    if (!end)
        return "no end marker at or before order 128";
    for (int i = 0; i < 128; ++i) {
        if (m.m_Order[i] < 64 && m.m_pPatterns[m.m_Order[i]] == nullptr)
            return "order " + std::to_string(i) + " names a pattern without a block";
    }
    for (int k = 0; k < 32; ++k) {
        const char* name = m.m_szNames[k];
        const std::size_t len = strnlen(name, 32);
        if (len == 32)
            return "name " + std::to_string(k) + " unterminated";
        for (std::size_t i = 0; i < len; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            if (c < 32 || c > 127)
                return "name " + std::to_string(k) + " holds byte " + std::to_string(c);
        }
        if (len > 0 && name[len - 1] == ' ')
            return "name " + std::to_string(k) + " ends in a space";
        const SampleSlot& s = m.m_Samples[k];
        if ((s.nLength == 0) != (s.pData == nullptr))
            return "sample " + std::to_string(k) + " data does not match its length";
        if (s.nLength == 0)
            continue;
        const bool noLoop = s.nLoopStart == 0 && s.nLoopEnd == 0;
        const bool inside = s.nLoopStart >= 0 && s.nLoopStart < s.nLoopEnd && s.nLoopEnd <= s.nLength &&
                            s.nLoopEnd - s.nLoopStart > 4;
        if (!noLoop && !inside)
            return "sample " + std::to_string(k) + " loop outside the sample";
        if (s.pData[s.nLength] != s.pData[s.nLength - 1])
            return "sample " + std::to_string(k) + " last point not repeated";
    }
    return "";
}

bool PlaysCleanly(CModuleFile& m, std::uint32_t seconds, std::string& why)
{
    const std::uint32_t frameBytes = m.BytesPerFrame();
    const std::uint32_t bufferFrames = m.m_nRate / 10;
    std::vector<std::uint8_t> buf(bufferFrames * frameBytes + 8, 0xA5);
    for (std::uint32_t i = 0; i < seconds * 10; ++i) {
        const bool ended = m.HasEnded();
        const std::uint32_t frames = m.Render(buf.data(), bufferFrames * frameBytes);
        if (frames == 0) {
            if (!ended) {
                why = "render returned 0 before the end";
                return false;
            }
            return true;
        }
        if (frames != bufferFrames) {
            why = "render filled " + std::to_string(frames) + " of " + std::to_string(bufferFrames) + " frames";
            return false;
        }
        for (std::size_t b = bufferFrames * frameBytes; b < buf.size(); ++b) {
            if (buf[b] != 0xA5) {
                why = "render wrote past its frames";
                return false;
            }
        }
    }
    return true;
}

}  // namespace hardening
