#include "load_failure.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "format_table.h"

using namespace modformat;

namespace {

std::string OsErrorText(int osError)
{
    return std::strerror(osError);
}

LoadFailure NotOpened(int osError)
{
    // The file class refuses anything but a regular file and says so with ENODEV, whose usual
    // text ("No such device") would mislead.
    if (osError == ENODEV)
        return {QT_TRANSLATE_NOOP("LoadFailure", "cannot open: not a regular file"), {}};
    return {QT_TRANSLATE_NOOP("LoadFailure", "cannot open: %1"), {OsErrorText(osError)}};
}

// A file that opened and did not load, by the step at which the loader stopped.
LoadFailure Incomplete(const CModuleFile& module)
{
    const std::string size = std::to_string(module.m_nFileBytes);
    switch (module.m_LoadStop) {
    case LoadStop::kOrderListCut:
        if (module.m_nSamples == kSamples31) {
            return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: too short to hold an order list (%1 "
                                                     "bytes; the 31-sample layout needs at least %2)"),
                    {size, std::to_string(OrderListEnd(module.m_nSamples))}};
        }
        return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: too short to hold an order list (%1 bytes; "
                                                 "the 15-sample layout needs at least %2)"),
                {size, std::to_string(OrderListEnd(module.m_nSamples))}};
    case LoadStop::kNoPattern:
        return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: no pattern in the order list (all 128 "
                                                 "entries are 64 or more)"),
                {}};
    case LoadStop::kPatternMissing: {
        const std::uint64_t start = FirstPatternOffset(module.m_nSamples) +
                                    std::uint64_t(module.m_nStopPattern) * module.m_nChannels * kPatternBytesPerChannel;
        return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: ends before pattern %1 of %2 (%3 bytes; "
                                                 "that pattern starts at byte %4)"),
                {std::to_string(module.m_nStopPattern), std::to_string(module.m_nPatternCount), size,
                 std::to_string(start)}};
    }
    case LoadStop::kOutOfMemory:
        return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: not enough memory to load it"), {}};
    case LoadStop::kFormatDamaged:
        return {QT_TRANSLATE_NOOP("LoadFailure", "%1, damaged: %2"),
                {module.m_pDamagedFormat->article, module.m_strFormatFailure}};
    case LoadStop::kNone:
    case LoadStop::kNotOpened:
        break;
    }
    return {QT_TRANSLATE_NOOP("LoadFailure", "not a module or damaged: the load stopped early"), {}};
}

}  // namespace

std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < args.size()) {
            out += args[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string LoadFailure::Text() const
{
    return text ? FillPlaceholders(text, args) : std::string();
}

namespace {

// The load by a constructor given, and its failure worded.
template <typename Construct>
LoadOutcome LoadWith(Construct construct)
{
    LoadOutcome outcome;
    try {
        outcome.module = construct();
    } catch (const CFileException& e) {
        outcome.failure = {QT_TRANSLATE_NOOP("LoadFailure", "cannot read: %1 (during %2)"),
                           {OsErrorText(e.m_lOsError), e.m_strOperation}};
        return outcome;
    } catch (const std::bad_alloc&) {
        outcome.failure = {QT_TRANSLATE_NOOP("LoadFailure", "not enough memory to load it"), {}};
        return outcome;
    }

    const CModuleFile& module = *outcome.module;
    if (module.m_nLoadState == kLoadComplete)
        return outcome;
    outcome.failure = module.m_nLoadState == kLoadNotOpened ? NotOpened(module.GetOpenError()) : Incomplete(module);
    outcome.module.reset();
    return outcome;
}

}  // namespace

LoadOutcome LoadModule(const std::string& path, const OutputFormat& format, bool bLoop, const PlaybackOptions& options)
{
    return LoadWith([&] {
        return std::make_unique<CModuleFile>(path.c_str(), format.nRate, format.b16Bit, format.bStereo, bLoop, options);
    });
}

LoadOutcome LoadModule(const std::vector<std::uint8_t>& bytes, const OutputFormat& format, bool bLoop,
                       const PlaybackOptions& options)
{
    return LoadWith([&] {
        return std::make_unique<CModuleFile>(bytes, format.nRate, format.b16Bit, format.bStereo, bLoop, options);
    });
}
