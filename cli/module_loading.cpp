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

std::vector<std::string> ExpandArchives(const std::vector<std::string>& paths, bool& refused)
{
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        const SourceListing listing = ListModulesIn(path);
        if (!listing.bArchive) {
            out.push_back(path);
            continue;
        }
        for (const auto& [where, refusal] : listing.refusals) {
            PrintError(where, FillPlaceholders(refusal.text, refusal.args));
            refused = true;
        }
        if (listing.paths.empty() && listing.refusals.empty()) {
            PrintError(path, "an archive that holds no module");
            refused = true;
        }
        out.insert(out.end(), listing.paths.begin(), listing.paths.end());
    }
    return out;
}
