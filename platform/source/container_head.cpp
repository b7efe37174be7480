#include "container_head.h"

#include <array>
#include <cstring>
#include <string_view>

#include "powerpacker.h"

namespace {

struct Signature {
    std::size_t offset;
    std::string_view bytes;
};

using namespace std::string_view_literals;

// The signatures of what the archive reader reads; '?' stands for any byte (none of them holds one).
constexpr std::array kPackedSignatures{
    Signature{0, "PK\x03\x04"sv},                   // zip
    Signature{0, "PK\x05\x06"sv},                   // zip, empty
    Signature{0, "7z\xBC\xAF\x27\x1C"sv},           // 7-Zip
    Signature{0, "Rar!\x1A\x07"sv},                 // RAR 4 and 5
    Signature{257, "ustar"sv},                      // tar, POSIX and GNU
    Signature{0, "\x1F\x8B"sv},                     // gzip
    Signature{0, "\x1F\x9D"sv},                     // compress (.Z)
    Signature{0, "BZh"sv},                          // bzip2
    Signature{0, "\xFD" "7zXZ\x00"sv},              // xz
    Signature{0, "\x28\xB5\x2F\xFD"sv},             // zstd
    Signature{0, "LZIP"sv},                         // lzip
    Signature{2, "-lh?-"sv},                        // LhA
    Signature{2, "-lz?-"sv},                        // LhA, LArc's methods
};

bool Matches(std::span<const std::uint8_t> head, const Signature& sig)
{
    if (head.size() < sig.offset + sig.bytes.size())
        return false;
    for (std::size_t i = 0; i < sig.bytes.size(); ++i) {
        const char want = sig.bytes[i];
        if (want != '?' && head[sig.offset + i] != static_cast<std::uint8_t>(want))
            return false;
    }
    return true;
}

}  // namespace

ContainerHead ReadContainerHead(std::span<const std::uint8_t> head)
{
    if (IsPowerPacked(head))
        return ContainerHead::powerPacked;
    for (const Signature& sig : kPackedSignatures) {
        if (Matches(head, sig))
            return ContainerHead::packed;
    }
    return ContainerHead::none;
}
