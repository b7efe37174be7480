#include "module_dictionary.h"

#include <cstdio>

#include "mod_format.h"

namespace {

// One entry, every byte escaped, so that any byte survives libFuzzer's parser.
std::string Entry(const char* name, const char* bytes, std::size_t size)
{
    std::string line = std::string(name) + "=\"";
    for (std::size_t i = 0; i < size; ++i) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
        line += escaped;
    }
    return line + "\"\n";
}

template <std::size_t N>
void AddSignatures(std::string& text, const char* prefix, const modformat::Signature (&table)[N])
{
    int n = 0;
    for (const modformat::Signature& signature : table)
        text += Entry((prefix + std::to_string(n++)).c_str(), signature.text, modformat::kSignatureBytes);
}

} // namespace

std::string ModuleDictionary()
{
    std::string text = "# Module headers, from the loader's tables.\n";
    AddSignatures(text, "mod_signature_", modformat::kSignatures);
    AddSignatures(text, "protracker_signature_", modformat::kProTrackerSignatures);
    return text;
}
