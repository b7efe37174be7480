#include "profile.h"

#include <exception>
#include <string_view>

#include "atomic_file.h"
#include "profile_document.h"
#include "profile_int.h"
#include "xdg_dirs.h"

namespace {

bool HasBlankAtAnEnd(std::string_view name)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return blank(name.front()) || blank(name.back());
}

bool IsStorableSection(std::string_view section)
{
    return !section.empty() && section.find_first_of(std::string_view("\r\n\0]", 4)) == std::string_view::npos &&
           !HasBlankAtAnEnd(section);
}

bool IsStorableKey(std::string_view key)
{
    return !key.empty() && key.find_first_of(std::string_view("\r\n\0=", 4)) == std::string_view::npos &&
           key.front() != ';' && key.front() != '#' && key.front() != '[' && !HasBlankAtAnEnd(key);
}

bool IsStorableValue(std::string_view value)
{
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string TrimBlanks(std::string_view value)
{
    std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = value.find_last_not_of(" \t");
    return std::string(value.substr(first, last - first + 1));
}

std::string Capped(std::string value)
{
    if (value.size() > CProfile::kMaxValueChars)
        value.resize(CProfile::kMaxValueChars);
    return value;
}

}  // namespace

CProfile::CProfile(std::string path)
    : m_strPath(std::move(path)),
      m_pDocument(std::make_unique<Document>())
{
}

CProfile::~CProfile() = default;

void CProfile::Apply(Document& doc, const Write& write)
{
    if (write.remove)
        doc.ini.Delete(write.section.c_str(), write.key.c_str());
    else
        doc.ini.SetValue(write.section.c_str(), write.key.c_str(), write.value.c_str(), nullptr,
                         /*a_bForceReplace=*/true);
}

bool CProfile::Load()
{
    std::string text;
    ReadOutcome outcome = ReadWholeFile(m_strPath, text);
    std::unique_ptr<Document> doc =
        outcome == ReadOutcome::read ? Document::Parse(std::move(text)) : std::make_unique<Document>();
    if (!doc)
        doc = std::make_unique<Document>();
    for (const Write& write : m_pendingWrites)
        Apply(*doc, write);
    m_pDocument = std::move(doc);
    return outcome != ReadOutcome::failed;
}

std::string CProfile::GetString(const std::string& section, const std::string& key,
                                const std::string& def) const
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return Capped(def);
    const char* value = m_pDocument->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return Capped(value != nullptr ? std::string(value) : def);
}

int CProfile::GetInt(const std::string& section, const std::string& key, int def) const
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return def;
    const char* value = m_pDocument->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value != nullptr ? ParseProfileInt(value) : def;
}

void CProfile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!IsStorableSection(section) || !IsStorableKey(key))
        return;
    // Stored as a reload would read it back, so that reads before and after a Save agree.
    Write write{section, key, !IsStorableValue(value), IsStorableValue(value) ? TrimBlanks(value) : std::string()};
    Apply(*m_pDocument, write);
    m_pendingWrites.push_back(std::move(write));
}

void CProfile::WriteInt(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool CProfile::Save()
{
    try {
        // The writes are applied to the file as it is now, as the original functions did with
        // every single write: whatever another program (or another instance of this one) has
        // put there since our Load survives, except the keys written here.
        std::string onDisk;
        ReadOutcome outcome = ReadWholeFile(m_strPath, onDisk);
        if (outcome == ReadOutcome::failed)
            return false;
        if (outcome == ReadOutcome::missing && m_pendingWrites.empty())
            return true;  // nothing to keep and nothing to write: no empty file appears
        std::unique_ptr<Document> doc =
            outcome == ReadOutcome::read ? Document::Parse(onDisk) : std::make_unique<Document>();
        if (!doc)
            return false;
        for (const Write& write : m_pendingWrites)
            Apply(*doc, write);
        std::string text = doc->Serialize();
        if (outcome != ReadOutcome::read || text != onDisk) {
            if (!ReplaceFileAtomically(m_strPath, text))
                return false;
        }
        m_pDocument = std::move(doc);
        m_pendingWrites.clear();
        return true;
    } catch (const std::exception&) {
        return false;  // out of memory: the file is untouched and the writes stay pending
    }
}

std::string CProfile::DefaultPath(const std::string& exeBaseName)
{
    std::string name = exeBaseName.substr(exeBaseName.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string configHome = XdgConfigHome();
    if (configHome.empty())
        return {};
    // A folder of our own keeps the temporary file of each save (and any left by a crash) out of
    // the shared config folder.
    return configHome + "/" + name + "/" + name + ".INI";
}
