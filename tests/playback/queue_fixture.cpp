#include "queue_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fstream>

QByteArray QueueFolderTest::Folder() const
{
    return QFile::encodeName(m_dir.path());
}

QByteArray QueueFolderTest::Path(const std::string& name) const
{
    return Folder() + '/' + QByteArray::fromStdString(name);
}

QByteArray QueueFolderTest::WriteModule(const std::string& name, const modbuild::ModuleBuilder& module) const
{
    const QByteArray path = Path(name);
    EXPECT_TRUE(module.WriteTo(path.toStdString())) << name;
    return path;
}

QByteArray QueueFolderTest::WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const QByteArray path = Path(name);
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << name;
    return path;
}

QByteArray QueueFolderTest::WriteText(const std::string& name, const std::string& text) const
{
    return WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

QByteArray QueueFolderTest::MakeFolder(const std::string& name) const
{
    const QByteArray path = Path(name);
    EXPECT_TRUE(QDir().mkpath(QFile::decodeName(path))) << name;
    return path;
}

modbuild::ModuleBuilder TitledSong(const std::string& title, unsigned orders)
{
    modbuild::ModuleBuilder m(4);
    m.SetTitle(title);
    const int s = m.AddSample(modbuild::Sample::Square("lead", 64, 16).Loop(0, 64));
    m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(s)));
    m.SetOrders(std::vector<std::uint8_t>(orders, 0));
    return m;
}

bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop pause;
        QTimer::singleShot(2, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}
