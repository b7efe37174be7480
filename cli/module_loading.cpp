#include "module_loading.h"

#include "messages.h"

std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options)
{
    LoadOutcome outcome = LoadModule(path, format, bLoop, options);
    if (!outcome.module)
        PrintError(path, outcome.failure.Text());
    return std::move(outcome.module);
}
