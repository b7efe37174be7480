#include "module_loading.h"

#include <cerrno>
#include <new>

#include "messages.h"
#include "module_facts.h"

namespace {

std::string OpenFailureText(int osError)
{
    // The file class refuses anything but a regular file and says so with ENODEV, whose
    // usual text ("No such device") would mislead.
    if (osError == ENODEV)
        return "cannot open: not a regular file";
    return "cannot open: " + OsErrorText(osError);
}

}  // namespace

LoadOutcome LoadModule(const std::string& path, const OutputFormat& format, bool bLoop, const PlaybackOptions& options)
{
    LoadOutcome outcome;
    try {
        outcome.module = std::make_unique<CModuleFile>(path.c_str(), format.nRate, format.b16Bit, format.bStereo, bLoop,
                                                       options);
    } catch (const CFileException& e) {
        outcome.cause = "cannot read: " + OsErrorText(e.m_lOsError) + " (during " + e.m_strOperation + ")";
        return outcome;
    } catch (const std::bad_alloc&) {
        outcome.cause = "not enough memory to load it";
        return outcome;
    }

    const CModuleFile& module = *outcome.module;
    if (module.m_nLoadState == kLoadComplete)
        return outcome;
    if (module.m_nLoadState == kLoadNotOpened)
        outcome.cause = OpenFailureText(module.GetOpenError());
    else
        outcome.cause = "not a module or damaged: " + DescribeIncompleteLoad(module);
    outcome.module.reset();
    return outcome;
}

std::unique_ptr<CModuleFile> LoadModuleOrReport(const std::string& path, const OutputFormat& format, bool bLoop,
                                                const PlaybackOptions& options)
{
    LoadOutcome outcome = LoadModule(path, format, bLoop, options);
    if (!outcome.module)
        PrintError(path, outcome.cause);
    return std::move(outcome.module);
}
