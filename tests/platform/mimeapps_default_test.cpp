// Naming the document type as the default for module files in a mimeapps.list, only when the
// user has no default for them, and keeping every other line as it was.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "desktop_association.h"

namespace {

using namespace std::string_literals;

constexpr const char* kOurs = "audio/x-mod=ZORBU.Document.desktop;";

struct MimeappsCase {
    const char* name;
    std::string before;
    std::optional<std::string> after;  // nothing: the file is left as it is
};

const MimeappsCase kMimeappsCases[] = {
    {"EmptyFile", "", "[Default Applications]\n"s + kOurs + "\n"},
    {"OnlyOtherGroups", "[Added Associations]\naudio/x-mod=other.desktop;\n",
     "[Added Associations]\naudio/x-mod=other.desktop;\n\n[Default Applications]\n"s + kOurs + "\n"},
    {"OtherGroupWithoutFinalBreak", "[Added Associations]\nx/y=a.desktop",
     "[Added Associations]\nx/y=a.desktop\n\n[Default Applications]\n"s + kOurs + "\n"},
    {"DefaultsForOtherTypes", "[Default Applications]\ntext/plain=editor.desktop\n\n[Removed Associations]\n",
     "[Default Applications]\n"s + kOurs + "\ntext/plain=editor.desktop\n\n[Removed Associations]\n"},
    {"GroupHeaderAtTheEnd", "# mine\n[Default Applications]", "# mine\n[Default Applications]\n"s + kOurs + "\n"},
    {"UserDefaultKept", "[Default Applications]\naudio/x-mod=other.desktop;\n", std::nullopt},
    {"UserDefaultWithoutSemicolon", "[Default Applications]\naudio/x-mod=other.desktop\n", std::nullopt},
    {"UserDefaultOtherCaseAndBlanks", "[Default Applications]\n  AUDIO/X-MOD = other.desktop\n", std::nullopt},
    {"UserDefaultInARepeatedGroup", "[Default Applications]\nx/y=a.desktop\n[Other]\n[Default Applications]\naudio/x-mod=b.desktop\n",
     std::nullopt},
    {"EmptyValueIsFilledIn", "[Default Applications]\na/b=c.desktop\naudio/x-mod=\nd/e=f.desktop\n",
     "[Default Applications]\na/b=c.desktop\n"s + kOurs + "\nd/e=f.desktop\n"},
    {"SemicolonOnlyIsFilledIn", "[Default Applications]\naudio/x-mod= ;\n", "[Default Applications]\n"s + kOurs + "\n"},
    {"CommentedOutDefaultDoesNotCount", "[Default Applications]\n#audio/x-mod=other.desktop\n",
     "[Default Applications]\n"s + kOurs + "\n#audio/x-mod=other.desktop\n"},
    {"DefaultInAnotherGroupDoesNotCount", "[Added Associations]\naudio/x-mod=other.desktop;\n[Default Applications]\n",
     "[Added Associations]\naudio/x-mod=other.desktop;\n[Default Applications]\n"s + kOurs + "\n"},
    {"SimilarTypeDoesNotCount", "[Default Applications]\naudio/x-mod2=a.desktop\naudio/x-mo=b.desktop\n",
     "[Default Applications]\n"s + kOurs + "\naudio/x-mod2=a.desktop\naudio/x-mo=b.desktop\n"},
    {"CarriageReturnLineEnds", "[Default Applications]\r\nx/y=a.desktop\r\n",
     "[Default Applications]\r\n"s + kOurs + "\r\nx/y=a.desktop\r\n"},
    {"ForeignBytesKept", "\xFF\xFE garbage\n[Default Applications]\nx/y=\x80.desktop\n\n\n# end",
     "\xFF\xFE garbage\n[Default Applications]\n"s + kOurs + "\nx/y=\x80.desktop\n\n\n# end"},
};

class MimeappsDefault : public testing::TestWithParam<MimeappsCase> {};

TEST_P(MimeappsDefault, IsAddedOnlyWhenTheUserHasNone)
{
    EXPECT_EQ(WithDefaultApplication(GetParam().before, kModuleMimeType, kDocumentTypeFileId), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Rows, MimeappsDefault, testing::ValuesIn(kMimeappsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MimeappsDefaultOnce, AddedDefaultIsRecognisedNextTime)
{
    std::optional<std::string> once = WithDefaultApplication("[Added Associations]\n", kModuleMimeType, kDocumentTypeFileId);
    ASSERT_TRUE(once);
    EXPECT_FALSE(WithDefaultApplication(*once, kModuleMimeType, kDocumentTypeFileId));
}

}  // namespace
