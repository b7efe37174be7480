#include "subsong_arg.h"

#include "messages.h"

std::optional<std::uint32_t> ReadSubsongOption(const ParsedArgs& parsed, std::string& error)
{
    const std::string* text = parsed.Value("subsong");
    if (!text)
        return 1;
    const std::optional<std::int64_t> value = ParseInteger(*text);
    if (!value || *value < 1 || *value > 0xFFFF) {
        error = "--subsong needs a song number from 1 on, not '" + *text + "'";
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<Subsong> FindSubsongOrReport(const CModuleFile& module, const std::string& path, std::uint32_t number)
{
    const std::vector<Subsong> songs = module.GetSubsongs();
    if (number >= 1 && number <= songs.size())
        return songs[number - 1];
    PrintError(path, "holds " + std::to_string(songs.size()) + (songs.size() == 1 ? " song" : " songs") +
                         ", not a song " + std::to_string(number));
    return std::nullopt;
}

std::string SubsongOptionHelp(std::size_t column)
{
    std::string line = "  --subsong N";
    line.append(column > line.size() ? column - line.size() : 1, ' ');
    return line + "which song of the module, from 1 (default 1, the one\n" + std::string(column, ' ') +
           "from order 0); a module may hold several, as games' do\n";
}
