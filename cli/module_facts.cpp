#include "module_facts.h"

using namespace modformat;

std::string SignatureText(const CModuleFile& module)
{
    return std::string(reinterpret_cast<const char*>(module.m_Signature), kSignatureBytes);
}

std::string DescribeIncompleteLoad(const CModuleFile& module)
{
    const bool is31 = module.m_nSamples == kSamples31;
    const std::string layout = is31 ? "the 31-sample layout" : "the 15-sample layout";
    const std::string size = std::to_string(module.m_nFileBytes) + " bytes";
    switch (module.m_LoadStop) {
    case LoadStop::kOrderListCut:
        return "too short to hold an order list (" + size + "; " + layout + " needs at least " +
               std::to_string(OrderListEnd(module.m_nSamples)) + ")";
    case LoadStop::kNoPattern:
        return "no pattern in the order list (all 128 entries are 64 or more)";
    case LoadStop::kPatternMissing: {
        const std::uint64_t start = FirstPatternOffset(module.m_nSamples) +
                                    std::uint64_t(module.m_nStopPattern) * module.m_nChannels *
                                        kPatternBytesPerChannel;
        return "ends before pattern " + std::to_string(module.m_nStopPattern) + " of " +
               std::to_string(module.m_nPatternCount) + " (" + size + "; that pattern starts at byte " +
               std::to_string(start) + ")";
    }
    case LoadStop::kOutOfMemory:
        return "not enough memory to load it";
    case LoadStop::kNone:
    case LoadStop::kNotOpened:
        break;
    }
    return "the load stopped early";
}
