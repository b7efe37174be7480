#include "module_loading.h"

#include "messages.h"
#include "module_load.h"

std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options, bool* crunched)
{
    SourcedLoad load = LoadModuleFrom(path, format, bLoop, options);
    if (!load.outcome.module)
        PrintError(path, load.outcome.failure.Text());
    if (crunched)
        *crunched = load.bCrunched;
    return std::move(load.outcome.module);
}

std::vector<std::string> ExpandArchives(const std::vector<std::string>& paths)
{
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        SourceListing listing = ListModulesIn(path);
        for (const auto& [where, refusal] : listing.refusals)
            PrintError(where, FillPlaceholders(refusal.text, refusal.args));
        if (listing.bArchive && !listing.paths.empty())
            out.insert(out.end(), listing.paths.begin(), listing.paths.end());
        else
            out.push_back(path);
    }
    return out;
}
