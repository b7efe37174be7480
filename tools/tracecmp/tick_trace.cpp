#include "tick_trace.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>

namespace tracecmp {

namespace {

constexpr std::size_t kRowFields = 5;
constexpr std::size_t kChannelFields = 3;

// Splits on tabs; each field must be a whole decimal number.
bool ParseFields(std::string_view line, std::vector<int>& fields)
{
    fields.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(line.find('\t', start), line.size());
        const std::string_view field = line.substr(start, end - start);
        int value = 0;
        const auto [rest, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || ec != std::errc() || rest != field.data() + field.size())
            return false;
        fields.push_back(value);
        if (end == line.size())
            return true;
        start = end + 1;
    }
}

}  // namespace

std::optional<Trace> ReadTrace(std::istream& in, std::string& error)
{
    Trace trace;
    std::string line;
    std::vector<int> fields;
    std::optional<std::size_t> channels;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!ParseFields(line, fields)) {
            error = where + "not tab-separated whole numbers";
            return std::nullopt;
        }
        if (fields.size() < kRowFields || (fields.size() - kRowFields) % kChannelFields != 0) {
            error = where + std::to_string(fields.size()) + " fields; expected 5 and 3 for each channel";
            return std::nullopt;
        }
        const std::size_t count = (fields.size() - kRowFields) / kChannelFields;
        if (channels && *channels != count) {
            error = where + std::to_string(count) + " channels after " + std::to_string(*channels) +
                    " on the lines before";
            return std::nullopt;
        }
        channels = count;
        Tick tick{fields[0], fields[1], fields[2], fields[3], fields[4], {}};
        tick.channels.reserve(count);
        for (std::size_t c = 0; c < count; ++c) {
            const std::size_t at = kRowFields + c * kChannelFields;
            tick.channels.push_back({fields[at], fields[at + 1], fields[at + 2]});
        }
        trace.push_back(std::move(tick));
    }
    return trace;
}

std::optional<Trace> ReadTraceText(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    return ReadTrace(in, error);
}

std::string FormatTick(const Tick& tick)
{
    std::string line = std::to_string(tick.order) + '\t' + std::to_string(tick.row) + '\t' + std::to_string(tick.tick) +
                       '\t' + std::to_string(tick.speed) + '\t' + std::to_string(tick.tempo);
    for (const ChannelTick& ch : tick.channels)
        line += '\t' + std::to_string(ch.period) + '\t' + std::to_string(ch.volume) + '\t' + std::to_string(ch.sample);
    return line;
}

void WriteTrace(std::ostream& out, const Trace& trace)
{
    for (const Tick& tick : trace)
        out << FormatTick(tick) << '\n';
}

double TraceSeconds(const Trace& trace)
{
    // A CIA tick lasts 2.5 / BPM seconds (125 BPM: 50 ticks a second).
    constexpr double kTickBeats = 2.5;
    double seconds = 0;
    for (const Tick& tick : trace)
        seconds += tick.tempo > 0 ? kTickBeats / tick.tempo : 0.0;
    return seconds;
}

}  // namespace tracecmp
