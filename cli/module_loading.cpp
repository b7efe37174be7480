#include "module_loading.h"

#include "messages.h"
#include "module_load.h"
#include "tracker_module.h"

std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options, bool* crunched)
{
    SourcedLoad load = LoadModuleFrom(path, format, bLoop, options);
    if (crunched)
        *crunched = load.bCrunched;
    LoadOutcome& outcome = load.outcome;
    if (!outcome.module) {
        PrintError(path, outcome.failure.Text());
        return nullptr;
    }
    // The choices made for MOD files mean nothing to a song of another tracker's rules: refused,
    // rather than played some other way than asked.
    if (const tracker::TrackerModule* song = outcome.module->Tracker()) {
        const std::string article = song->Entry().article;
        if (options.mode != PlaybackMode::kClassic) {
            PrintError(path, "--mode chooses how MOD files play; this is " + article +
                                 ", played by its own tracker's rules (leave --mode out)");
            return nullptr;
        }
        if (options.interpolation == Interpolation::kSinc || options.amiga != AmigaOutput::kOff) {
            PrintError(path, std::string(options.amiga != AmigaOutput::kOff ? "--amiga" : "--interpolation sinc") +
                                 " is for MOD files only; this is " + article +
                                 " (--interpolation linear or none)");
            return nullptr;
        }
    }
    return std::move(outcome.module);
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
