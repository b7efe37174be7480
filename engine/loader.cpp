// Construction of a CModuleFile: reading a module file whole into memory.
#include <algorithm>
#include <cstring>
#include <new>

#include "format_table.h"
#include "load_cursor.h"
#include "mix_shaped.h"
#include "module_file.h"
#include "protracker_samples.h"
#include "protracker_sequencer.h"
#include "tables.h"
#include "tracker_module.h"

using namespace modformat;

namespace {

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

// A zero-filled block, or null when there is no memory for it.
template <typename T>
std::unique_ptr<T[]> ZeroedBlock(std::size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace

// Blocks already read belong to the SongData owners: a read error that leaves the constructor
// releases them on the way out.
CModuleFile::CModuleFile(const char* fileName, std::uint32_t rate, bool b16Bit, bool bStereo, bool bLoop,
                         const PlaybackOptions& options)
    : m_nRate(rate), m_b16Bit(b16Bit), m_bStereo(bStereo), m_bLoop(bLoop || options.end.passes != 0),
      m_Options(options), m_End(options.end, rate, m_nPasses)
{
    if (!Open(fileName, CFile::modeRead | CFile::typeBinary)) {
        m_LoadStop = LoadStop::kNotOpened;
    } else {
        m_nLoadState = kLoadIncomplete;
        // The file is read once, into memory: the loaders work on bytes. A file's own size is not
        // trusted (files of /proc say 0), so it is read to its end, in steps, up to the most a
        // module of its kind can hold: a huge file costs no more than the largest module.
        std::vector<std::uint8_t> bytes;
        ReadUpTo(bytes, kProbeBytes);
        ReadUpTo(bytes, tracker::FormatOf(bytes.data(), bytes.size()) ? kMaxFileBytes : kMaxModBytes);
        Close();
        LoadBytes(bytes);
    }
    Finish();
}

CModuleFile::CModuleFile(const std::vector<std::uint8_t>& bytes, std::uint32_t rate, bool b16Bit, bool bStereo,
                         bool bLoop, const PlaybackOptions& options)
    : m_nRate(rate), m_b16Bit(b16Bit), m_bStereo(bStereo), m_bLoop(bLoop || options.end.passes != 0),
      m_Options(options), m_End(options.end, rate, m_nPasses)
{
    m_nLoadState = kLoadIncomplete;
    LoadBytes(bytes);
    Finish();
}

void CModuleFile::ReadUpTo(std::vector<std::uint8_t>& bytes, std::uint64_t limit)
{
    constexpr std::size_t kStep = std::size_t(1) << 20;
    while (bytes.size() < limit) {
        const std::size_t had = bytes.size();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kStep, limit - had));
        bytes.resize(had + want);
        const std::uint32_t got = Read(bytes.data() + had, static_cast<std::uint32_t>(want));
        bytes.resize(had + got);
        if (got < want)
            break;
    }
}

void CModuleFile::Finish()
{
    m_pRules = m_pTracker ? MakeTrackerRules() : IsProTracker() ? MakeProTrackerRules() : MakeClassicRules();
    m_pShaped = std::make_unique<mix::ShapedMix>(m_nRate, m_nChannels, m_Options);
    if (m_nLoadState == kLoadComplete && IsProTracker()) {
        m_pPtSamples = std::make_unique<ProTrackerSamples>(*this);
        if (!m_pPtSamples->Ok()) {
            m_nLoadState = kLoadIncomplete;
            m_LoadStop = LoadStop::kOutOfMemory;
        }
        static_cast<PlayState&>(*this) = ProTrackerSequencer::StartState(*this);
    }
}

void CModuleFile::StopLoad(LoadStop why, const LoadCursor& file)
{
    m_LoadStop = why;
    m_nFileBytes = file.Size();
}

void CModuleFile::LoadBytes(const std::vector<std::uint8_t>& bytes)
{
    // A file with another format's signature is that format's, and never read as a MOD.
    if (const tracker::FormatEntry* entry = tracker::FormatOf(bytes.data(), bytes.size()))
        return LoadTracker(*entry, bytes);
    LoadCursor file(bytes);
    file.SeekTo(kSignatureOffset);
    file.Read(m_Signature, kSignatureBytes);
    m_nSamples = kSamples31;
    m_nChannels = kChannels15;
    const std::uint32_t channels =
        IsProTracker() ? ProTrackerSignatureChannels(m_Signature) : SignatureChannels(m_Signature);
    if (channels != 0)
        m_nChannels = channels;
    else
        m_nSamples = kSamples15;

    file.SeekTo(kTitleOffset);
    file.Read(m_szNames[0], kTitleBytes);
    for (std::uint32_t k = 1; k <= m_nSamples; ++k) {
        std::uint8_t header[kSampleHeaderBytes] = {};
        file.Read(header, kSampleHeaderBytes);
        std::memcpy(m_szNames[k], header, kSampleNameBytes);
        ReadSampleHeader(k, header);
    }
    for (auto& name : m_szNames)
        SanitiseName(name, sizeof name);

    std::uint8_t lengthPair[kSongLengthPairBytes] = {0, 0};
    file.Read(lengthPair, kSongLengthPairBytes);
    if (file.Read(m_Order, kOrderListBytes) < kOrderListBytes)
        return StopLoad(LoadStop::kOrderListCut, file);
    m_nSongLengthByte = lengthPair[0];
    m_nRestartByte = lengthPair[1];
    std::memcpy(m_DeclaredOrder, m_Order, kOrderListBytes);

    // Soundtracker's 15-sample files never held more than 64 patterns: an entry past that is no
    // pattern in either mode (in a file that is no module at all, it is whatever bytes lie there).
    const std::uint32_t patternLimit = IsProTracker() && m_nSamples == kSamples31 ? kFilePatterns : kEndMarker;
    for (std::uint32_t i = 0; i < kOrderListBytes; ++i) {
        if (m_Order[i] < patternLimit && m_Order[i] + 1u > m_nPatternCount)
            m_nPatternCount = m_Order[i] + 1u;
    }
    ApplyOrderRule(lengthPair[0]);
    if (m_nSamples == kSamples31)
        file.Skip(kSignatureBytes);
    if (m_nPatternCount == 0)
        return StopLoad(LoadStop::kNoPattern, file);

    if (!ReadPatterns(file) || !ReadSamples(file))
        return;

    m_nLoadState = kLoadComplete;
    static_cast<PlayState&>(*this) = PlayState::AtSongStart();
}

bool CModuleFile::ReadPatterns(LoadCursor& file)
{
    const std::uint32_t patternBytes = m_nChannels * kPatternBytesPerChannel;
    for (std::uint32_t j = 0; j < m_nPatternCount; ++j) {
        m_PatternBlocks[j] = ZeroedBlock<std::uint8_t>(patternBytes);
        m_pPatterns[j] = m_PatternBlocks[j].get();
        if (m_pPatterns[j] == nullptr) {
            StopLoad(LoadStop::kOutOfMemory, file);
            return false;
        }
        // A pattern cut short is accepted, the rest staying zero; one with no byte at all is not.
        if (file.Read(m_pPatterns[j], patternBytes) == 0) {
            m_nStopPattern = j;
            StopLoad(LoadStop::kPatternMissing, file);
            return false;
        }
    }
    return true;
}

bool CModuleFile::ReadSamples(LoadCursor& file)
{
    for (std::uint32_t k = 1; k <= m_nSamples; ++k) {
        SampleSlot& slot = m_Samples[k];
        if (slot.nLength == 0) {
            // Too short to play, but its bytes are still in the file.
            file.Skip(std::uint64_t(m_Declared[k].nLengthWords) * 2);
            continue;
        }
        auto length = static_cast<std::uint32_t>(slot.nLength);
        m_SampleBlocks[k] = ZeroedBlock<std::int8_t>(length + 1);
        slot.pData = m_SampleBlocks[k].get();
        if (slot.pData == nullptr) {
            StopLoad(LoadStop::kOutOfMemory, file);
            return false;
        }
        // Cut short, the missing points stay zero.
        file.Read(slot.pData, length);
        slot.pData[length] = slot.pData[length - 1];
    }
    return true;
}

void CModuleFile::ReadSampleHeader(std::uint32_t sample, const std::uint8_t* header)
{
    DeclaredSample& declared = m_Declared[sample];
    declared.nLengthWords = static_cast<std::uint16_t>(BigEndianWord(header + kHeaderLengthWords));
    declared.nFinetune = header[kHeaderFinetune];
    declared.nVolume = header[kHeaderVolume];
    declared.nLoopStartWords = static_cast<std::uint16_t>(BigEndianWord(header + kHeaderLoopStartWords));
    declared.nLoopLengthWords = static_cast<std::uint16_t>(BigEndianWord(header + kHeaderLoopLengthWords));

    std::int32_t length = std::int32_t(declared.nLengthWords) * 2;
    if (length < 4)
        length = 0;
    std::uint32_t volume = declared.nVolume;
    if (volume > 64)
        volume = 64;
    std::int32_t loopStart = std::int32_t(declared.nLoopStartWords) * 2;
    std::int32_t loopLength = std::int32_t(declared.nLoopLengthWords) * 2;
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
    slot.nRate = FinetuneRates[FinetuneIndex(declared.nFinetune)];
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
