#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Where the build puts the compiled translations among the program's resources.
constexpr char kResourceFolder[] = ":/i18n";

struct Installed {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> toolkit;
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

std::unique_ptr<QTranslator> Load(const QLocale& language, const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(language, name, QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

}  // namespace

bool InstallTranslations(const QLocale& locale)
{
    RemoveTranslations();
    Installed& installed = Current();
    // The first of the user's languages that the program speaks. English, the language of the
    // code, ends the search, so that a second choice never wins over English chosen first.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return false;
        installed.program = Load(language, QStringLiteral("zorbu"), QString::fromLatin1(kResourceFolder));
        if (installed.program) {
            // Qt's own words in its file dialog and message boxes, in the same language.
            installed.toolkit =
                Load(language, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return true;
        }
    }
    return false;
}

void RemoveTranslations()
{
    Installed& installed = Current();
    for (std::unique_ptr<QTranslator>* translator : {&installed.program, &installed.toolkit}) {
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
}
