#include "module_facts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The two layouts as the loader reads them.
constexpr std::uint64_t kSignatureOffset = 1080;
constexpr std::uint64_t kSignatureBytes = 4;
constexpr std::uint64_t kOrderListBytes = 128;
constexpr std::uint64_t kOrderListEnd31 = 1080;  // 20 + 31 x 30 + 2 + 128
constexpr std::uint64_t kOrderListEnd15 = 600;   // 20 + 15 x 30 + 2 + 128
constexpr std::uint64_t kPatternBytesPerChannel = 256;
constexpr std::uint32_t kEndMarker = 64;

// Channel count of a 31-sample signature, 0 for none (the 15-sample kind).
std::uint32_t SignatureChannels(const std::uint8_t* s)
{
    auto digit = [](std::uint8_t c) { return c >= '1' && c <= '9'; };
    if (std::memcmp(s, "M.K.", 4) == 0)
        return 4;
    if (std::memcmp(s, "FLT", 3) == 0 && digit(s[3]))
        return s[3] - '0';
    if (digit(s[0]) && std::memcmp(s + 1, "CHN", 3) == 0)
        return s[0] - '0';
    if (s[0] == '1' && s[1] >= '0' && s[1] <= '6' && s[2] == 'C' && s[3] == 'H')
        return 10 + (s[1] - '0');
    return 0;
}

}  // namespace

ModuleFileFacts InspectModuleFile(const std::string& path)
{
    ModuleFileFacts facts;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        facts.nOsError = errno;
        return facts;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        facts.nOsError = errno != 0 ? errno : ENODEV;
        ::close(fd);
        return facts;
    }
    facts.nSize = static_cast<std::uint64_t>(st.st_size);
    facts.head.resize(kSignatureOffset + kSignatureBytes);
    std::size_t done = 0;
    while (done < facts.head.size()) {
        ssize_t got = ::read(fd, facts.head.data() + done, facts.head.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            facts.nOsError = errno;
            ::close(fd);
            return facts;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    facts.head.resize(done);
    ::close(fd);
    facts.bRead = true;
    return facts;
}

std::string SignatureText(const ModuleFileFacts& facts)
{
    if (facts.head.size() < kSignatureOffset + kSignatureBytes)
        return {};
    return std::string(reinterpret_cast<const char*>(facts.head.data() + kSignatureOffset), kSignatureBytes);
}

std::string DescribeIncompleteLoad(const ModuleFileFacts& facts)
{
    if (!facts.bRead)
        return "could not be read again to tell why: " + std::string(std::strerror(facts.nOsError));

    // Missing signature bytes count as zero, as in the loader.
    std::uint8_t signature[kSignatureBytes] = {0, 0, 0, 0};
    for (std::uint64_t i = 0; i < kSignatureBytes && kSignatureOffset + i < facts.head.size(); ++i)
        signature[i] = facts.head[kSignatureOffset + i];
    const std::uint32_t channels31 = SignatureChannels(signature);
    const bool is31 = channels31 != 0;
    const std::uint32_t channels = is31 ? channels31 : 4;
    const std::uint64_t orderListEnd = is31 ? kOrderListEnd31 : kOrderListEnd15;
    const std::string layout = is31 ? "the 31-sample layout" : "the 15-sample layout";

    if (facts.nSize < orderListEnd || facts.head.size() < orderListEnd) {
        return "too short to hold an order list (" + std::to_string(facts.nSize) + " bytes; " + layout +
               " needs at least " + std::to_string(orderListEnd) + ")";
    }

    std::uint32_t patterns = 0;
    for (std::uint64_t i = orderListEnd - kOrderListBytes; i < orderListEnd; ++i) {
        if (facts.head[i] < kEndMarker && facts.head[i] + 1u > patterns)
            patterns = facts.head[i] + 1u;
    }
    if (patterns == 0)
        return "no pattern in the order list (all 128 entries are 64 or more)";

    const std::uint64_t firstPattern = is31 ? orderListEnd + kSignatureBytes : orderListEnd;
    const std::uint64_t patternBytes = channels * kPatternBytesPerChannel;
    for (std::uint32_t j = 0; j < patterns; ++j) {
        const std::uint64_t start = firstPattern + j * patternBytes;
        if (facts.nSize <= start) {
            return "ends before pattern " + std::to_string(j) + " of " + std::to_string(patterns) + " (" +
                   std::to_string(facts.nSize) + " bytes; that pattern starts at byte " + std::to_string(start) +
                   ")";
        }
    }
    // Every check of the loader that depends on the bytes passed: what is left is memory, or a
    // file that changed while it was read.
    return "the load stopped early (out of memory, or the file changed while it was read)";
}
