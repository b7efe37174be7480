#include "trace_context.h"

#include <algorithm>
#include <cstdio>

#include "trace_score.h"

namespace tracecmp {

namespace {

std::string Field(int value, bool differs, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, differs ? "[%*d]" : " %*d ", width, value);
    return text;
}

std::string Side(const Tick* tick, const StepAgreement& agree)
{
    if (tick == nullptr)
        return " -";
    std::string line = Field(tick->order, !agree.place, 3) + Field(tick->row, !agree.place, 2) +
                       Field(tick->tick, !agree.place, 2) + Field(tick->speed, !agree.tempo, 2) +
                       Field(tick->tempo, !agree.tempo, 3);
    for (std::size_t c = 0; c < tick->channels.size(); ++c) {
        const ChannelTick& ch = tick->channels[c];
        const ChannelAgreement a = c < agree.channels.size() ? agree.channels[c] : ChannelAgreement{};
        line += " |" + Field(ch.period, !a.period, 4) + Field(ch.volume, !a.volume, 2) + Field(ch.sample, !a.sample, 2);
    }
    return line;
}

}  // namespace

std::string DescribeSteps(const Trace& ours, const Trace& theirs, const std::vector<AlignedTick>& alignment,
                          std::size_t step, std::size_t before, std::size_t after, const std::string& theirName,
                          const Tolerances& within)
{
    const std::size_t channels = std::max(ours.empty() ? 0 : ours.front().channels.size(),
                                          theirs.empty() ? 0 : theirs.front().channels.size());
    const std::size_t width = std::max<std::size_t>(theirName.size(), 4) + 1;
    std::string text = "step, side: order row tick speed tempo | period volume sample of each channel\n";
    const std::size_t first = step > before ? step - before : 0;
    const std::size_t last = std::min(alignment.size(), step + after + 1);
    for (std::size_t s = first; s < last; ++s) {
        const AlignedTick& at = alignment[s];
        const Tick* a = at.ours ? &ours[*at.ours] : nullptr;
        const Tick* b = at.theirs ? &theirs[*at.theirs] : nullptr;
        // Beside a missing tick everything would differ: the "-" says it once.
        const Tick* present = a ? a : b;
        const StepAgreement agree = a && b ? CompareStep(a, b, channels, within)
                                                 : CompareStep(present, present, channels, within);
        char head[64];
        std::snprintf(head, sizeof head, "%s %6zu ", s == step ? ">" : " ", s);
        const std::string indent(std::char_traits<char>::length(head), ' ');
        text += head + std::string("ours") + std::string(width - 4, ' ') + Side(a, agree) + '\n';
        text += indent + theirName + std::string(width - theirName.size(), ' ') + Side(b, agree) + '\n';
    }
    return text;
}

}  // namespace tracecmp
