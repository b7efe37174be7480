// The interface's languages: every text of the code has its French, and the user's locale
// chooses the language the window speaks.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

#include "app_fixture.h"
#include "command_ids.h"
#include "main_frame.h"
#include "translations.h"

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty for a finished one
};

QList<Message> ReadMessages(const QString& tsFile)
{
    QFile file(tsFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << tsFile.toStdString();
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            current = Message{context, {}, {}, {}};
        else if (xml.name() == u"source")
            current.source = xml.readElementText();
        else if (xml.name() == u"translation") {
            current.type = xml.attributes().value(QStringLiteral("type")).toString();
            current.translation = xml.readElementText();
            messages.append(current);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// The placeholders (%1, %2, ...) a text fills in; a translation must fill in the same ones.
std::set<QString> Placeholders(const QString& text)
{
    std::set<QString> found;
    static const QRegularExpression pattern(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        found.insert(m.captured());
    return found;
}

TEST(Translations, EveryTextOfTheCodeHasItsFrench)
{
    // The code as lupdate reads it, merged into a copy of the French file as the update target
    // does: a text new in the code comes in unfinished.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("zorbu_fr.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZORBU_FRENCH_TS), copy));
    QStringList args{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                     QStringLiteral("-no-obsolete")};
    args += QStringLiteral(ZORBU_TRANSLATED_SOURCES).split(QLatin1Char('|'));
    args += {QStringLiteral("-ts"), copy};
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZORBU_LUPDATE), args);
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const QList<Message> messages = ReadMessages(copy);
    EXPECT_GT(messages.size(), 50);
    for (const Message& m : messages) {
        const std::string where = (m.context + QStringLiteral(": ") + m.source).toStdString();
        EXPECT_TRUE(m.type.isEmpty() && !m.translation.isEmpty())
            << "no French for " << where << " (run the zorbu_lupdate target and translate it)";
        EXPECT_EQ(Placeholders(m.translation), Placeholders(m.source)) << where;
        EXPECT_EQ(m.translation.contains(QLatin1Char('\t')), m.source.contains(QLatin1Char('\t'))) << where;
    }
    // Nothing in the French file that the code no longer has.
    EXPECT_EQ(ReadMessages(QStringLiteral(ZORBU_FRENCH_TS)).size(), messages.size());
}

class LanguageTest : public AppTest {
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        RemoveTranslations();
    }
    QStringList Filters() const
    {
        QFileDialog dialog;
        m_app->PrepareFileOpenDialog(dialog);
        return dialog.nameFilters();
    }
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (const QAction* a : Frame().menuBar()->actions())
            titles.append(a->text());
        return titles;
    }
};

TEST_F(LanguageTest, AFrenchLocaleGetsTheFrenchInterfaceWithTheModuleFilterInFrench)
{
    ASSERT_TRUE(InstallTranslations(QLocale(QLocale::French, QLocale::France)));
    Start();
    EXPECT_EQ(Filters().mid(1), (QStringList{"Archives de modules (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)", "Tous les fichiers (*.*)"}));
    EXPECT_EQ(MenuTitles(), (QStringList{"&Fichier", "&Module", "&Affichage", "&Aide"}));
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Sans titre - ZORBU");
    EXPECT_EQ(Frame().Action(ID_MODULE_PLAY)->toolTip().toStdString(), "Lecture");
}

struct LocaleCase {
    const char* what;
    QLocale locale;
};

class EnglishLocaleTest : public LanguageTest, public testing::WithParamInterface<LocaleCase> {};

TEST_P(EnglishLocaleTest, KeepsTheEnglishOfTheCode)
{
    EXPECT_FALSE(InstallTranslations(GetParam().locale)) << GetParam().what;
    Start();
    EXPECT_EQ(Filters().mid(1), (QStringList{"Module Archives (*.zip *.7z *.lha *.lzh *.rar *.tar *.tgz *.gz *.bz2 *.xz *.zst *.pp)", "All Files (*.*)"})) << GetParam().what;
    EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&Module", "&View", "&Help"})) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Locales, EnglishLocaleTest,
                         testing::Values(LocaleCase{"English", QLocale(QLocale::English, QLocale::UnitedKingdom)},
                                         LocaleCase{"a language without a translation", QLocale(QLocale::Japanese)},
                                         LocaleCase{"the C locale", QLocale::c()}));

TEST_F(LanguageTest, FrenchReplacedByEnglishLeavesNoFrenchBehind)
{
    ASSERT_TRUE(InstallTranslations(QLocale(QLocale::French)));
    EXPECT_FALSE(InstallTranslations(QLocale(QLocale::English)));
    Start();
    EXPECT_EQ(Frame().windowTitle().toStdString(), "Untitled - ZORBU");
}

}  // namespace
