#include "trace_score.h"

#include <algorithm>
#include <cstdlib>

namespace tracecmp {

namespace {

std::size_t ChannelCount(const Trace& trace)
{
    return trace.empty() ? 0 : trace.front().channels.size();
}

ChannelAgreement& operator+=(ChannelAgreement& a, const ChannelAgreement& b)
{
    a.period += b.period;
    a.volume += b.volume;
    a.sample += b.sample;
    a.volumeJudged += b.volumeJudged;
    return a;
}

bool PeriodsAgree(int a, int b, const Tolerances& within)
{
    if (within.ratePerMille == 0)
        return std::abs(a - b) <= within.period;
    return std::int64_t(std::abs(a - b)) * 1000 <= std::int64_t(within.ratePerMille) * std::max(a, b);
}

}  // namespace

StepAgreement CompareStep(const Tick* ours, const Tick* theirs, std::size_t channels, const Tolerances& within)
{
    StepAgreement s;
    s.channels.resize(channels);
    for (ChannelAgreement& c : s.channels)
        c.volumeJudged = 1;
    if (ours == nullptr || theirs == nullptr)
        return s;
    s.place = ours->order == theirs->order && ours->row == theirs->row && ours->tick == theirs->tick;
    s.tempo = ours->speed == theirs->speed && ours->tempo == theirs->tempo;
    s.all = s.place && s.tempo;
    for (std::size_t c = 0; c < channels; ++c) {
        if (c >= ours->channels.size() || c >= theirs->channels.size()) {
            s.all = false;
            continue;
        }
        const ChannelTick& a = ours->channels[c];
        const ChannelTick& b = theirs->channels[c];
        ChannelAgreement& agree = s.channels[c];
        agree.volumeJudged = a.volume != kVolumeNotTold && b.volume != kVolumeNotTold;
        // A rate where one side tells no volume belongs to a voice that side has played out,
        // which the other may not step through at all: it counts as agreeing, unjudged.
        agree.period = PeriodsAgree(a.period, b.period, within) || (within.ratePerMille != 0 && !agree.volumeJudged);
        agree.volume = agree.volumeJudged && std::abs(a.volume - b.volume) <= within.volume;
        agree.sample = a.sample == b.sample;
        s.all = s.all && agree.period && (agree.volume || !agree.volumeJudged) && agree.sample;
    }
    return s;
}

TraceScore ScoreTraces(const Trace& ours, const Trace& theirs, const std::vector<AlignedTick>& alignment,
                       const Tolerances& within)
{
    TraceScore score;
    const std::size_t channels = std::max(ChannelCount(ours), ChannelCount(theirs));
    score.oursTicks = ours.size();
    score.theirsTicks = theirs.size();
    score.steps = alignment.size();
    score.channels.resize(channels);
    score.channelSteps = alignment.size() * channels;
    for (std::size_t step = 0; step < alignment.size(); ++step) {
        const AlignedTick& at = alignment[step];
        score.oursOnly += at.ours && !at.theirs;
        score.theirsOnly += at.theirs && !at.ours;
        const StepAgreement s =
            CompareStep(at.ours ? &ours[*at.ours] : nullptr, at.theirs ? &theirs[*at.theirs] : nullptr, channels,
                        within);
        score.place += s.place;
        score.tempo += s.tempo;
        score.all += s.all;
        for (std::size_t c = 0; c < channels; ++c) {
            score.channels[c] += s.channels[c];
            score.channelTotal += s.channels[c];
        }
        if (!s.all && !score.firstDifference)
            score.firstDifference = step;
    }
    return score;
}

TraceScore& TraceScore::operator+=(const TraceScore& other)
{
    oursTicks += other.oursTicks;
    theirsTicks += other.theirsTicks;
    steps += other.steps;
    oursOnly += other.oursOnly;
    theirsOnly += other.theirsOnly;
    place += other.place;
    tempo += other.tempo;
    all += other.all;
    channelTotal += other.channelTotal;
    channelSteps += other.channelSteps;
    return *this;
}

std::optional<std::size_t> FirstDifferenceIn(const Trace& ours, const Trace& theirs,
                                             const std::vector<AlignedTick>& alignment, unsigned columns,
                                             const Tolerances& within)
{
    const std::size_t channels = std::max(ChannelCount(ours), ChannelCount(theirs));
    for (std::size_t step = 0; step < alignment.size(); ++step) {
        const AlignedTick& at = alignment[step];
        const StepAgreement s =
            CompareStep(at.ours ? &ours[*at.ours] : nullptr, at.theirs ? &theirs[*at.theirs] : nullptr, channels,
                        within);
        bool differs = ((columns & kPlace) && !s.place) || ((columns & kTempo) && !s.tempo);
        for (const ChannelAgreement& c : s.channels)
            differs = differs || ((columns & kPeriod) && !c.period) ||
                      ((columns & kVolume) && c.volumeJudged && !c.volume) ||
                      ((columns & kSample) && !c.sample);
        if (differs)
            return step;
    }
    return std::nullopt;
}

std::optional<double> Share(std::uint64_t n, std::uint64_t d)
{
    if (d == 0)
        return std::nullopt;
    return 100.0 * double(n) / double(d);
}

}  // namespace tracecmp
