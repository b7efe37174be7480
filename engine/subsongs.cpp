#include "subsongs.h"

namespace {

constexpr std::uint64_t kNanosecondsPerMs = 1000000;

}  // namespace

std::vector<Subsong> FindSubsongs(std::uint32_t songLength, const PassFromOrder& pass)
{
    std::vector<Subsong> songs;
    std::vector<bool> reached(songLength, false);
    for (std::uint32_t start = 0; start < songLength; ++start) {
        // The first song is the module's own, whatever its pass; a later one must play.
        if (reached[start])
            continue;
        const OrderPass walk = pass(start);
        if (start > 0 && walk.nanoseconds == 0)
            continue;
        songs.push_back({start, walk.nanoseconds / kNanosecondsPerMs});
        reached[start] = true;
        for (std::uint32_t o = 0; o < songLength && o < walk.orders.size(); ++o) {
            if (walk.orders[o])
                reached[o] = true;
        }
    }
    return songs;
}
