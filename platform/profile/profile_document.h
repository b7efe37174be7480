// The settings file's text as the INI parser holds it, with the comment lines at its end that the
// parser would otherwise drop.
#pragma once

#include <memory>
#include <string>

#define SI_NO_CONVERSION   // bytes are kept as they are: values may be paths in any encoding
#define SI_IMPLEMENTATION  // Debian's header keeps the template bodies behind this switch
#include <SimpleIni.h>

#include "profile.h"

struct CProfile::Document {
    CSimpleIniA ini;
    std::string head;  // the whole text when it holds nothing but comments and blank lines
    std::string tail;  // comments and blank lines after the last other line

    Document();

    // Null when memory runs out.
    static std::unique_ptr<Document> Parse(std::string text);
    std::string Serialize() const;
};
