/*
 * Sends a path through ReadModuleSource and gives the engine either the path itself or the
 * unpacked bytes, turning a refusal to unpack into a load failure.
 */
#include "module_load.h"

#include "module_probe.h"

SourcedLoad LoadModuleFrom(const std::string& path, const OutputFormat& format, bool bLoop,
                           const PlaybackOptions& options)
{
    SourcedLoad load;
    ModuleSource source = ReadModuleSource(path);
    if (!source.bUnpacked) {
        load.outcome = LoadModule(path, format, bLoop, options);
        return load;
    }
    if (source.refusal) {
        load.outcome.failure = {source.refusal.text, std::move(source.refusal.args)};
        return load;
    }
    load.bCrunched = source.bCrunched;
    load.outcome = LoadModule(source.bytes, format, bLoop, options);
    return load;
}

SourceListing ListModulesIn(const std::string& path)
{
    // The head is cut to kModuleProbeBytes, so the whole module's size is passed beside it.
    const ModuleProbe probe{kModuleProbeBytes, [](std::span<const std::uint8_t> head, std::uint64_t size) {
                                return LooksLikeModule(head.data(), head.size(), size);
                            }};
    return ListModuleSources(path, probe);
}
