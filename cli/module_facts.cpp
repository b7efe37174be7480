#include "module_facts.h"

using namespace modformat;

std::string SignatureText(const CModuleFile& module)
{
    return std::string(reinterpret_cast<const char*>(module.m_Signature), kSignatureBytes);
}
