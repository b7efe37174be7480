// Construction of a CModuleFile: reading a module file whole into memory.
#include <cstring>
#include <new>

#include "module_file.h"
#include "tables.h"

namespace {

constexpr std::int64_t kSignatureOffset = 1080;
constexpr std::uint32_t kTitleBytes = 20;
constexpr std::uint32_t kHeaderBytes = 30;
constexpr std::uint32_t kHeaderNameBytes = 22;
constexpr std::uint32_t kPatternBytesPerChannel = 256;  // 64 rows x 4 bytes

bool IsDigit1to9(std::uint8_t c) { return c >= '1' && c <= '9'; }

// Channel count for a 31-sample signature, or 0 when the 4 bytes are not one.
std::uint32_t ChannelsForSignature(const std::uint8_t sig[4])
{
    if (std::memcmp(sig, "M.K.", 4) == 0)
        return 4;
    if (std::memcmp(sig, "FLT", 3) == 0 && IsDigit1to9(sig[3]))
        return sig[3] - '0';
    if (IsDigit1to9(sig[0]) && std::memcmp(sig + 1, "CHN", 3) == 0)
        return sig[0] - '0';
    if (sig[0] == '1' && sig[1] >= '0' && sig[1] <= '6' && sig[2] == 'C' && sig[3] == 'H')
        return 10 + (sig[1] - '0');
    return 0;
}

std::uint32_t BigEndianWord(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }

// Trailing bytes of 32 or less (and the high bytes, which count as negative) are cut;
// control and high bytes inside the name become spaces.
void SanitiseName(char* name, std::size_t size)
{
    std::size_t keep = size;
    while (keep > 0 && static_cast<std::int8_t>(name[keep - 1]) <= 32) {
        name[keep - 1] = 0;
        --keep;
    }
    for (std::size_t i = 0; i < keep; ++i) {
        if (static_cast<std::int8_t>(name[i]) < 32)
            name[i] = ' ';
    }
}

}  // namespace

CModuleFile::CModuleFile(const char* fileName, std::uint32_t rate, bool b16Bit, bool bStereo, bool bLoop)
{
    m_nRate = rate;
    m_b16Bit = b16Bit;
    m_bStereo = bStereo;
    m_bLoop = bLoop;
    m_nLoadState = 0;
    m_nChannels = 0;
    m_nSamples = 0;
    std::memset(m_Samples, 0, sizeof m_Samples);
    std::memset(m_Channels, 0, sizeof m_Channels);
    std::memset(m_szNames, 0, sizeof m_szNames);
    std::memset(m_Order, 0, sizeof m_Order);
    std::memset(m_pPatterns, 0, sizeof m_pPatterns);
    std::memset(m_nDeclaredWords, 0, sizeof m_nDeclaredWords);
    m_nSpeed = m_nTempo = m_nTicksLeft = m_nTickFrames = 0;
    m_nPattern = m_nOrder = m_nNextOrder = m_nRow = 0;

    try {
        Load(fileName);
    } catch (...) {
        // No object results from a failed construction, so nothing would free what it holds.
        ReleaseBlocks();
        Abort();
        throw;
    }
}

CModuleFile::~CModuleFile()
{
    ReleaseBlocks();
    if (m_nLoadState == 1)
        Abort();
}

void CModuleFile::ReleaseBlocks()
{
    for (auto& pattern : m_pPatterns) {
        delete[] pattern;
        pattern = nullptr;
    }
    for (auto& slot : m_Samples) {
        delete[] slot.pData;
        slot.pData = nullptr;
    }
}

void CModuleFile::Load(const char* fileName)
{
    if (!Open(fileName, CFile::modeRead | CFile::typeBinary))
        return;
    m_nLoadState = 1;

    std::uint8_t signature[4] = {0, 0, 0, 0};
    Seek(kSignatureOffset, CFile::begin);
    Read(signature, 4);
    m_nSamples = 31;
    m_nChannels = 4;
    if (std::uint32_t channels = ChannelsForSignature(signature))
        m_nChannels = channels;
    else
        m_nSamples = 15;

    Seek(0, CFile::begin);
    Read(m_szNames[0], kTitleBytes);
    for (std::uint32_t k = 1; k <= m_nSamples; ++k) {
        std::uint8_t header[kHeaderBytes] = {};
        Read(header, kHeaderBytes);
        std::memcpy(m_szNames[k], header, kHeaderNameBytes);
        ReadSampleHeader(k, header);
    }
    for (auto& name : m_szNames)
        SanitiseName(name, sizeof name);

    std::uint8_t lengthPair[2] = {0, 0};
    Read(lengthPair, 2);
    if (Read(m_Order, kFileOrders) < kFileOrders)
        return;

    std::uint32_t patterns = 0;
    for (std::uint32_t i = 0; i < kFileOrders; ++i) {
        if (m_Order[i] < kEndMarker && m_Order[i] + 1u > patterns)
            patterns = m_Order[i] + 1u;
    }
    ApplyOrderRule(lengthPair[0]);
    if (m_nSamples == 31)
        Seek(4, CFile::current);
    if (patterns == 0)
        return;

    const std::uint32_t patternBytes = m_nChannels * kPatternBytesPerChannel;
    for (std::uint32_t j = 0; j < patterns; ++j) {
        m_pPatterns[j] = new (std::nothrow) std::uint8_t[patternBytes]();
        if (m_pPatterns[j] == nullptr)
            return;
        if (Read(m_pPatterns[j], patternBytes) == 0)
            return;
    }

    for (std::uint32_t k = 1; k <= m_nSamples; ++k) {
        SampleSlot& slot = m_Samples[k];
        if (slot.nLength == 0) {
            // Too short to play, but its bytes are still in the file.
            Seek(std::int64_t(m_nDeclaredWords[k]) * 2, CFile::current);
            continue;
        }
        auto length = static_cast<std::uint32_t>(slot.nLength);
        slot.pData = new (std::nothrow) std::int8_t[length + 1]();
        if (slot.pData == nullptr)
            return;
        Read(slot.pData, length);
        slot.pData[length] = slot.pData[length - 1];
    }

    Close();
    m_nLoadState = 2;
    m_nSpeed = 6;
    m_nTempo = 125;
    m_nTicksLeft = 0;
    m_nTickFrames = 0;
    m_nPattern = 0;
    m_nOrder = 0;
    m_nNextOrder = 0;
    m_nRow = 63;  // the first row read wraps to row 0 of order 0
}

void CModuleFile::ReadSampleHeader(std::uint32_t sample, const std::uint8_t* header)
{
    const std::uint32_t lengthWords = BigEndianWord(header + 22);
    m_nDeclaredWords[sample] = static_cast<std::uint16_t>(lengthWords);

    std::int32_t length = static_cast<std::int32_t>(lengthWords * 2);
    if (length < 4)
        length = 0;
    std::uint32_t volume = header[25];
    if (volume > 64)
        volume = 64;
    std::int32_t loopStart = static_cast<std::int32_t>(BigEndianWord(header + 26) * 2);
    std::int32_t loopLength = static_cast<std::int32_t>(BigEndianWord(header + 28) * 2);
    if (loopStart < 4)
        loopStart = 0;
    if (loopLength < 4)
        loopLength = 0;
    std::int32_t loopEnd = loopStart + loopLength;
    // Some trackers stored the loop start in words where others used bytes: a loop that runs
    // past the sample is taken as the halved form.
    if (length < loopEnd) {
        loopStart /= 2;
        loopLength = (loopLength + 1) / 2;
        loopEnd = loopStart + loopLength;
    }
    if (length != 0) {
        if (loopStart >= length)
            loopStart = length - 1;
        if (loopEnd > length)
            loopEnd = length;
        if (loopEnd < loopStart || loopEnd < 4 || loopEnd - loopStart <= 4)
            loopStart = loopEnd = 0;
    }

    SampleSlot& slot = m_Samples[sample];
    slot.nLength = length;
    slot.nLoopStart = loopStart;
    slot.nLoopEnd = loopEnd;
    slot.nRate = FinetuneRates[FinetuneIndex(header[24])];
    slot.nVolume = static_cast<std::int32_t>(volume * 4);
}

void CModuleFile::ApplyOrderRule(std::uint32_t songLengthByte)
{
    std::uint32_t bound = songLengthByte;
    if (bound == 0 || bound > 127)
        bound = 127;
    // Trailing zero entries become end markers, down to the song length at the most.
    for (std::uint32_t i = kOrderEntries; i-- > 0;) {
        if (m_Order[i] != 0)
            break;
        m_Order[i] = 255;
        if (i == bound)
            break;
    }
}
