#include "libxmp_trace.h"

#include <xmp.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr unsigned kPeriodScale = 4096;
constexpr int kFullVolume = 64;
constexpr unsigned kNoInstrument = 255;

struct ContextDeleter {
    void operator()(char* ctx) const
    {
        if (xmp_get_player(ctx, XMP_PLAYER_STATE) == XMP_STATE_PLAYING)
            xmp_end_player(ctx);
        if (xmp_get_player(ctx, XMP_PLAYER_STATE) != XMP_STATE_UNLOADED)
            xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
};
using Context = std::unique_ptr<char, ContextDeleter>;

// What a channel needs remembered across ticks to give our columns.
struct ChannelMemory {
    bool hadPeriod = false;
};

bool VoiceHasEnded(const xmp_module& mod, const xmp_channel_info& ci)
{
    if (ci.instrument == kNoInstrument || ci.sample >= mod.smp)
        return false;
    const xmp_sample& s = mod.xxs[ci.sample];
    return (s.flg & XMP_SAMPLE_LOOP) == 0 && int(ci.position) >= s.len;
}

// The PC trackers' columns of one channel.
tracecmp::ChannelTick RateColumns(const xmp_module& mod, const xmp_channel_info& ci)
{
    if (ci.instrument == kNoInstrument)
        return {0, 0, 0};
    const bool ended = VoiceHasEnded(mod, ci);
    const int hz = ci.period == 0 || ended ? 0 : int(8363.0 * 428 * kPeriodScale / ci.period + 0.5);
    return {hz, ended ? tracecmp::kVolumeNotTold : ci.volume * kLibxmpVolumeStep, int(ci.sample) + 1};
}

LibxmpTrace Play(xmp_context ctx, std::size_t maxTicks, Columns columns)
{
    LibxmpTrace result;
    result.loaded = true;
    if (xmp_start_player(ctx, kRate, 0) != 0)
        return result;
    if (columns == Columns::kAmiga)
        xmp_set_player(ctx, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    const xmp_module& mod = *info.mod;
    result.type = mod.type;
    const int volumeBase = info.vol_base > 0 ? info.vol_base : kFullVolume;
    xmp_frame_info frame;
    xmp_get_frame_info(ctx, &frame);
    result.totalSeconds = frame.total_time / 1000.0;

    std::vector<ChannelMemory> memory(std::size_t(mod.chn));
    while (result.trace.size() < maxTicks) {
        if (xmp_play_frame(ctx) != 0) {
            result.songEnded = true;
            break;
        }
        xmp_get_frame_info(ctx, &frame);
        if (frame.loop_count > 0) {
            result.songEnded = true;
            break;
        }
        tracecmp::Tick tick{frame.pos, frame.row, frame.frame, frame.speed, frame.bpm, {}};
        tick.channels.reserve(memory.size());
        for (std::size_t c = 0; c < memory.size(); ++c) {
            const xmp_channel_info& ci = frame.channel_info[c];
            if (columns == Columns::kRates) {
                tick.channels.push_back(RateColumns(mod, ci));
                continue;
            }
            ChannelMemory& m = memory[c];
            const int period = int((ci.period + kPeriodScale / 2) / kPeriodScale);
            m.hadPeriod = m.hadPeriod || period != 0;
            const int volume = VoiceHasEnded(mod, ci) ? tracecmp::kVolumeNotTold : ci.volume * kFullVolume / volumeBase;
            tick.channels.push_back({period, volume, m.hadPeriod ? ci.sample + 1 : 0});
        }
        result.trace.push_back(std::move(tick));
    }
    return result;
}

}  // namespace

LibxmpTrace TraceWithLibxmp(const std::string& path, std::size_t maxTicks, Columns columns)
{
    Context ctx(xmp_create_context());
    if (xmp_load_module(ctx.get(), path.c_str()) != 0)
        return {};
    return Play(ctx.get(), maxTicks, columns);
}

LibxmpTrace TraceWithLibxmp(const void* bytes, std::size_t size, std::size_t maxTicks, Columns columns)
{
    Context ctx(xmp_create_context());
    if (xmp_load_module_from_memory(ctx.get(), bytes, long(size)) != 0)
        return {};
    return Play(ctx.get(), maxTicks, columns);
}

const char* LibxmpVersion()
{
    return xmp_version;
}
