#include "module_dictionary.h"

#include <cstdio>

#include "format/it/it_format.h"
#include "format/s3m/s3m_format.h"
#include "format/xm/xm_format.h"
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

}  // namespace

std::string ModuleDictionary()
{
    std::string text = "# Module headers, from the loader's tables.\n";
    AddSignatures(text, "mod_signature_", modformat::kSignatures);
    AddSignatures(text, "protracker_signature_", modformat::kProTrackerSignatures);
    // The PC trackers' signatures, from each format's own facts: the file's, and IT's for its
    // instruments and samples, which the loader looks for at every parapointer.
    text += "# The PC trackers' formats.\n";
    text += Entry("s3m_signature", s3mformat::kSignature, sizeof s3mformat::kSignature);
    text += Entry("xm_signature", xmformat::kSignature, sizeof xmformat::kSignature - 1);
    text += Entry("it_signature", itformat::kSignature, sizeof itformat::kSignature);
    text += Entry("it_instrument", itformat::kInstrumentSignature, sizeof itformat::kInstrumentSignature);
    text += Entry("it_sample", itformat::kSampleSignature, sizeof itformat::kSampleSignature);
    return text;
}
