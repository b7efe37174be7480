// Writing the document type's desktop entry and, when the user has chosen it and has no other,
// the default application for module files.
#include <exception>

#include "atomic_file.h"
#include "desktop_association.h"
#include "xdg_dirs.h"

namespace {

bool WriteUnlessSame(const std::string& path, const std::string& text)
{
    std::string existing;
    if (ReadWholeFile(path, existing) == ReadOutcome::read && existing == text)
        return true;  // nothing to do, and the file's time stays that of the last change
    return ReplaceFileAtomically(path, text);
}

}  // namespace

bool MakeDefaultIfNone(std::string_view desktopFileId)
{
    try {
        const std::string configHome = XdgConfigHome();
        if (configHome.empty())
            return false;
        const std::string mimeappsPath = configHome + "/mimeapps.list";
        std::string mimeapps;
        if (ReadWholeFile(mimeappsPath, mimeapps) == ReadOutcome::failed)
            return false;  // what we cannot read we must not replace
        std::optional<std::string> updated = WithDefaultApplication(mimeapps, kModuleMimeType, desktopFileId);
        return !updated || ReplaceFileAtomically(mimeappsPath, *updated);
    } catch (const std::exception&) {
        return false;
    }
}

bool RegisterDocumentType(const std::string& exePath, const std::string& iconName, bool makeDefault)
{
    try {
        std::optional<std::string> entry = BuildDocumentTypeEntry(exePath, iconName);
        if (!entry)
            return false;
        const std::string dataHome = XdgDataHome();
        if (dataHome.empty())
            return false;
        if (!WriteUnlessSame(dataHome + "/applications/" + std::string(kDocumentTypeFileId), *entry))
            return false;
        // Only after the entry exists, so that a default never names a missing entry.
        return !makeDefault || MakeDefaultIfNone(kDocumentTypeFileId);
    } catch (const std::exception&) {
        return false;
    }
}
