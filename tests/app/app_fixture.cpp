#include "app_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "main_frame.h"
#include "mod_view.h"
#include "module_doc.h"
#include "profile.h"

namespace {

// Where the tests pretend the program lives, by default: a folder that is no install.
const QString kExePath = QStringLiteral("/opt/zorbu/bin/zorbu");

}  // namespace

void AppTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
    m_script = std::make_shared<FakeWaveOutScript>();
    m_exePath = kExePath;
    m_nNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

void AppTest::TearDown()
{
    if (m_app && m_app->m_pMainWnd && m_app->m_pMainWnd->isVisible())
        m_app->m_pMainWnd->close();
    m_app.reset();
    Deliver();
    // Every start raises the thread's priority; where that worked it can be put back.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), m_nNice);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
}

CModApp& AppTest::Start(const std::vector<std::string>& args)
{
    m_app = std::make_unique<CModApp>(CModApp::Options{m_exePath, m_waveOut ? m_waveOut : m_script->Factory()});
    EXPECT_TRUE(m_app->InitInstance(args));
    Deliver();
    return *m_app;
}

void AppTest::Quit()
{
    m_app->m_pMainWnd->close();
    m_app->ExitInstance();
}

void AppTest::WaitForImports()
{
    EXPECT_TRUE(RunEventsUntil([this] { return m_app->Import().Pending() == 0; })) << "the import did not finish";
}

CMainFrame& AppTest::Frame() const
{
    return *m_app->m_pMainWnd;
}

bool AppTest::Drop(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = Frame().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&Frame(), &drop);
    Deliver();
    return drop.isAccepted();
}

CModView& AppTest::View() const
{
    return *m_app->m_pMainWnd->GetActiveView();
}

CModuleDoc& AppTest::Doc() const
{
    return *m_app->GetDocument();
}

std::string AppTest::SettingsPath() const
{
    return CProfile::DefaultPath("zorbu");
}

void AppTest::WriteSettings(const std::string& text) const
{
    const QString path = QString::fromStdString(SettingsPath());
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream(SettingsPath(), std::ios::trunc) << text;
}

std::string AppTest::Setting(const std::string& section, const std::string& key) const
{
    CProfile profile(SettingsPath());
    profile.Load();
    return profile.GetString(section, key, "<absent>");
}

QString AppTest::WriteModule(const std::string& name, const modbuild::ModuleBuilder& module) const
{
    const QString path = m_dir.filePath(QString::fromStdString(name));
    EXPECT_TRUE(module.WriteTo(path.toStdString()));
    return path;
}

modbuild::ModuleBuilder Song(unsigned orders, const std::string& title)
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle(title);
    const int lead = m.AddSample(modbuild::Sample::Square("lead", 64, 16).Loop(0, 64));
    m.AddSample(modbuild::Sample::Square("", 32, 8));
    m.AddSample(modbuild::Sample::Square("bass", 32, 8));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(lead)));
    m.SetOrders(std::vector<std::uint8_t>(orders, 0));
    return m;
}

void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& drive)
{
    bool driven = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || driven)
            return;
        driven = true;
        poll.stop();
        drive(modal);
    });
    poll.start();
    // Gives up after a while so that a dialog that never shows fails the test instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        poll.stop();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(5000);
    open();
    poll.stop();
    EXPECT_TRUE(driven) << "no modal dialog appeared";
}

QByteArrayList NativePaths(const QStringList& paths)
{
    QByteArrayList native;
    for (const QString& path : paths)
        native.append(QFile::encodeName(path));
    return native;
}

void Deliver()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
