// What the program writes into the user's desktop folders at start: from a build tree its own
// document type's entry and, with no other default, itself as the default; from an install
// nothing, until the user chooses in Setup to make it the default.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "audio_setup_dlg.h"
#include "command_ids.h"
#include "desktop_registration.h"
#include "main_frame.h"

namespace {

class DesktopRegistrationTest : public AppTest {
protected:
    QString DataApplications() const { return Folder() + QStringLiteral("/data/applications"); }
    QString Mimeapps() const { return Folder() + QStringLiteral("/config/mimeapps.list"); }
    QString MimeappsText() const
    {
        QFile file(Mimeapps());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The program as an install lays it out: its entry in share/applications beside bin.
    void RunFromInstall()
    {
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/usr/bin")));
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/usr/share/applications")));
        QFile entry(Folder() + QStringLiteral("/usr/share/applications/zorbu.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=ZORBU\nExec=zorbu %f\n");
        m_exePath = Folder() + QStringLiteral("/usr/bin/zorbu");
        ASSERT_TRUE(RunsFromInstall(m_exePath));
    }
};

TEST_F(DesktopRegistrationTest, FromABuildTreeTheDocumentTypeIsWrittenAndBecomesTheDefault)
{
    ASSERT_FALSE(RunsFromInstall(m_exePath));
    Start();
    EXPECT_TRUE(QFile::exists(DataApplications() + QStringLiteral("/ZORBU.Document.desktop")));
    EXPECT_EQ(MimeappsText(), QStringLiteral("[Default Applications]\naudio/x-mod=ZORBU.Document.desktop;\n"));
    Quit();
    EXPECT_EQ(Setting("Desktop", "DefaultPlayer"), "1");
}

TEST_F(DesktopRegistrationTest, FromAnInstallNothingIsWrittenUntilTheUserChoosesToMakeItTheDefault)
{
    RunFromInstall();
    Start();
    EXPECT_FALSE(QFile::exists(DataApplications()));
    EXPECT_FALSE(QFile::exists(Mimeapps()));

    WithModal([&] { Frame().Action(ID_MODULE_SETUP)->trigger(); },
        [](QWidget* modal) {
            auto* dlg = qobject_cast<CAudioSetupDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            EXPECT_FALSE(dlg->DefaultPlayerBox()->isChecked());
            dlg->DefaultPlayerBox()->setChecked(true);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        });
    EXPECT_EQ(MimeappsText(), QStringLiteral("[Default Applications]\naudio/x-mod=zorbu.desktop;\n"))
        << "the entry the install brought";
    EXPECT_FALSE(QFile::exists(DataApplications()));
    Quit();
    EXPECT_EQ(Setting("Desktop", "DefaultPlayer"), "1");
}

TEST_F(DesktopRegistrationTest, FromAnInstallTheChoiceNotMadeIsKept)
{
    RunFromInstall();
    Start();
    Quit();
    EXPECT_EQ(Setting("Desktop", "DefaultPlayer"), "0");
    EXPECT_FALSE(QFile::exists(Mimeapps()));
}

} // namespace
