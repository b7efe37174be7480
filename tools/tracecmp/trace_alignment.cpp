#include "trace_alignment.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace tracecmp {

namespace {

using Place = std::tuple<int, int, int>;

Place PlaceOf(const Tick& t)
{
    return {t.order, t.row, t.tick};
}

struct PlaceHash {
    std::size_t operator()(const Place& p) const
    {
        const auto [order, row, tick] = p;
        return (std::size_t(unsigned(order)) * 1000003u + unsigned(row)) * 1000003u + unsigned(tick);
    }
};

// Where each place occurs in a trace, in increasing order.
using PlaceIndex = std::unordered_map<Place, std::vector<std::size_t>, PlaceHash>;

PlaceIndex IndexPlaces(const Trace& trace)
{
    PlaceIndex index;
    for (std::size_t i = 0; i < trace.size(); ++i)
        index[PlaceOf(trace[i])].push_back(i);
    return index;
}

// Whether the traces agree on the place from a and b on for `confirm` ticks, or until one ends.
bool InStep(const Trace& ours, std::size_t a, const Trace& theirs, std::size_t b, std::size_t confirm)
{
    for (std::size_t k = 0; k < confirm && a + k < ours.size() && b + k < theirs.size(); ++k) {
        if (PlaceOf(ours[a + k]) != PlaceOf(theirs[b + k]))
            return false;
    }
    return true;
}

struct Skip {
    std::size_t ours = 0;
    std::size_t theirs = 0;
};

// The way back into step that skips the fewest ticks on the longer side (max(ours, theirs)),
// and of those the one closest to pairing tick for tick.
std::optional<Skip> FindResync(const Trace& ours, std::size_t i, const Trace& theirs, std::size_t j,
                               const PlaceIndex& theirPlaces, const AlignmentOptions& options)
{
    std::optional<Skip> best;
    auto cost = [](const Skip& s) { return std::max(s.ours, s.theirs); };
    auto skew = [](const Skip& s) { return s.ours > s.theirs ? s.ours - s.theirs : s.theirs - s.ours; };
    for (std::size_t da = 0; da <= options.window && i + da < ours.size(); ++da) {
        if (best && da > cost(*best))
            break;
        const auto found = theirPlaces.find(PlaceOf(ours[i + da]));
        if (found == theirPlaces.end())
            continue;
        const std::vector<std::size_t>& at = found->second;
        for (auto it = std::lower_bound(at.begin(), at.end(), j); it != at.end() && *it - j <= options.window; ++it) {
            const Skip s{da, *it - j};
            if (s.ours == 0 && s.theirs == 0)
                continue;
            if (best && (cost(s) > cost(*best) || (cost(s) == cost(*best) && skew(s) >= skew(*best))))
                continue;
            if (InStep(ours, i + da, theirs, *it, options.confirm))
                best = s;
        }
    }
    return best;
}

}  // namespace

std::vector<AlignedTick> AlignTraces(const Trace& ours, const Trace& theirs, const AlignmentOptions& options)
{
    const PlaceIndex theirPlaces = IndexPlaces(theirs);
    std::vector<AlignedTick> aligned;
    aligned.reserve(std::max(ours.size(), theirs.size()));
    std::size_t i = 0, j = 0;
    while (i < ours.size() && j < theirs.size()) {
        if (PlaceOf(ours[i]) == PlaceOf(theirs[j])) {
            aligned.push_back({i++, j++});
            continue;
        }
        const std::optional<Skip> skip = FindResync(ours, i, theirs, j, theirPlaces, options);
        if (!skip) {
            aligned.push_back({i++, j++});
            continue;
        }
        // The ticks skipped on both sides stand for each other (the same time, told apart);
        // the surplus on the longer side has nothing to stand beside.
        const std::size_t both = std::min(skip->ours, skip->theirs);
        for (std::size_t k = 0; k < both; ++k)
            aligned.push_back({i++, j++});
        for (std::size_t k = both; k < skip->ours; ++k)
            aligned.push_back({i++, std::nullopt});
        for (std::size_t k = both; k < skip->theirs; ++k)
            aligned.push_back({std::nullopt, j++});
    }
    while (i < ours.size())
        aligned.push_back({i++, std::nullopt});
    while (j < theirs.size())
        aligned.push_back({std::nullopt, j++});
    return aligned;
}

}  // namespace tracecmp
