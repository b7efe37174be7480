// Paths handed to the window from the command line, a drop and the recent-file list: odd but
// valid names open the module they name, and names of things that are not modules end as a
// failed open with no module, no message box, no hang and the window still there.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "main_frame.h"
#include "module_doc.h"
#include "notice_bar.h"
#include "profile.h"

namespace {

// Any modal dialog that shows up is closed and counted, so that a wrong message box fails the
// test instead of waiting for a click that never comes.
class ModalGuard {
public:
    ModalGuard()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++m_nModals;
                modal->close();
            }
        });
        m_timer.start(50);
    }
    int Modals() const { return m_nModals; }

private:
    QTimer m_timer;
    int m_nModals = 0;
};

class WindowInputTest : public AppTest {
protected:
    // By Qt's own URL, as another Qt program drops a name that is valid text.
    bool Drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        return Drop(data);
    }
    // By the raw list a file manager sends, which holds any byte of a name percent-encoded.
    bool Drop(const QByteArray& path)
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), "file://" + path.toPercentEncoding("/") + "\r\n");
        return Drop(data);
    }
    bool Drop(QMimeData& data)
    {
        const QPoint at = Frame().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &drop);
        Deliver();
        return drop.isAccepted();
    }
    // The folder for the odd names, created inside the test's own.
    QString Sub(const QString& name) const
    {
        QDir().mkpath(Folder() + QStringLiteral("/in"));
        return Folder() + QStringLiteral("/in/") + name;
    }
};

struct OddName {
    const char* what;
    std::string name;  // the file system's bytes
};

const OddName kOddNames[] = {
    {"Spaces", "my song  (final).mod"},
    {"DoubleQuotes", "say \"hi\".mod"},
    {"SingleQuote", "it's.mod"},
    {"Tab", "tab\there.mod"},
    {"Utf8", "m\xC3\xBCsik \xE2\x99\xAB.mod"},
    {"NotUtf8", "caf\xE9-\xFF\xFE.mod"},
    {"ShellCharacters", "$HOME;`id`|&<>*?.mod"},
    {"Backslashes", "back\\slash.mod"},
    {"PercentSigns", "100%d%s%n.mod"},
    {"LeadingDash", "-song.mod"},
    {"LooksLikeAnOption", "--help"},
    {"LongComponent", std::string(240, 'n') + ".mod"},  // the whole path is over 259 bytes
    {"PathOf259Bytes", ""},                              // filled in to reach exactly 259
    {"Ampersand", "Tom & Jerry.mod"},
};

class OddNameWindowTest : public WindowInputTest, public testing::WithParamInterface<OddName> {};

TEST_P(OddNameWindowTest, OpensFromTheCommandLineADropAndTheRecentFileList)
{
    std::string name = GetParam().name;
    if (name.empty()) {
        const std::size_t used = Sub(QString()).toStdString().size() + 4;  // and ".mod"
        ASSERT_LT(used, CProfile::kMaxValueChars);
        name = std::string(CProfile::kMaxValueChars - used, 'e') + ".mod";
    }
    const QByteArray path = QFile::encodeName(Sub(QString())) + QByteArray::fromStdString(name);
    ASSERT_TRUE(Song(2, "odd").WriteTo(path.toStdString()));
    ModalGuard guard;

    // The command line, bare and in the double quotes a shell association adds.
    for (const std::string& line : {path.toStdString(), "\"" + path.toStdString() + "\""}) {
        Start(line);
        ASSERT_NE(Doc().m_pModule, nullptr) << line;
        EXPECT_EQ(Doc().GetPathName(), path);
        Quit();
        m_app.reset();
    }

    // A drop on a window that has something else open.
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("other.mod", Song(1))), nullptr);
    EXPECT_TRUE(Drop(path));
    ASSERT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(Doc().GetPathName(), path);
    Quit();
    m_app.reset();

    // The recent-file list after a restart. Values in the settings file hold at most 259
    // characters: a longer path comes back cut short, fails to open and leaves the list.
    Start();
    ASSERT_GE(m_app->RecentFiles().GetSize(), 1);
    const std::string stored = path.toStdString();
    m_app->OnOpenRecentFile(0);
    if (stored.size() <= CProfile::kMaxValueChars) {
        EXPECT_EQ(m_app->RecentFiles()[0], path);
        ASSERT_NE(Doc().m_pModule, nullptr);
        EXPECT_EQ(Doc().GetPathName(), path);
    } else {
        EXPECT_EQ(Doc().m_pModule, nullptr);
        for (const QByteArray& name : m_app->RecentFiles().Names())
            EXPECT_FALSE(path.startsWith(name)) << "a cut-short entry stays: " << name.toStdString();
    }
    EXPECT_EQ(guard.Modals(), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, OddNameWindowTest, testing::ValuesIn(kOddNames),
                         [](const auto& info) { return std::string(info.param.what); });

// A newline cannot be held by a line of the settings file: such a path opens but is not kept in
// the recent-file list, and the list around it is intact after a restart.
TEST_F(WindowInputTest, NameWithANewlineOpensAndIsLeftOutOfTheSavedRecentList)
{
    ModalGuard guard;
    Start();
    const QString plain = WriteModule("plain.mod", Song(1));
    const QString odd = WriteModule("two\nlines.mod", Song(1));
    ASSERT_NE(m_app->OpenDocumentFile(plain), nullptr);
    EXPECT_TRUE(Drop(odd));
    ASSERT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(Doc().GetPathName(), QFile::encodeName(odd));
    Quit();
    m_app.reset();
    Start();
    for (int i = 0; i < m_app->RecentFiles().GetSize(); ++i)
        EXPECT_FALSE(m_app->RecentFiles()[i].contains('\n'));
    EXPECT_TRUE(m_app->RecentFiles().Names().contains(QFile::encodeName(plain)));
    EXPECT_EQ(guard.Modals(), 0);
}

TEST_F(WindowInputTest, DeepPathOfThousandsOfBytesOpens)
{
    QString folder = Folder();
    while (folder.size() < 3000) {
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const std::string relative = (folder + QStringLiteral("/song.mod")).mid(Folder().size() + 1).toStdString();
    const QString path = WriteModule(relative, Song(1));
    ASSERT_TRUE(QFileInfo::exists(path));
    ModalGuard guard;
    Start(path.toStdString());
    ASSERT_NE(Doc().m_pModule, nullptr);
    EXPECT_EQ(guard.Modals(), 0);
}

// Things that are not modules, by every way a path comes in.
struct NotAModule {
    const char* what;
    std::function<QString(const QString& folder)> make;
};

const NotAModule kNotModules[] = {
    {"Directory", [](const QString& f) { QDir().mkpath(f + "/dir.mod"); return f + "/dir.mod"; }},
    {"Fifo",
     [](const QString& f) {
         ::mkfifo(QFile::encodeName(f + "/fifo.mod").constData(), 0644);
         return f + "/fifo.mod";
     }},
    {"DevZero", [](const QString&) { return QStringLiteral("/dev/zero"); }},
    {"Missing", [](const QString& f) { return f + "/missing.mod"; }},
    {"ZeroBytes",
     [](const QString& f) {
         QFile file(f + "/empty.mod");
         file.open(QIODevice::WriteOnly);
         return f + "/empty.mod";
     }},
    {"ShortText",
     [](const QString& f) {
         QFile file(f + "/text.mod");
         file.open(QIODevice::WriteOnly);
         file.write("just some words\n");
         return f + "/text.mod";
     }},
    {"NameTooLong", [](const QString& f) { return f + QLatin1Char('/') + QString(5000, QLatin1Char('x')); }},
    {"OnlyASlash", [](const QString&) { return QStringLiteral("/"); }},
};

class NotAModuleWindowTest : public WindowInputTest, public testing::WithParamInterface<NotAModule> {};

TEST_P(NotAModuleWindowTest, FailsToOpenByEveryWayWithoutABoxAndLeavesTheWindowPlaying)
{
    const QString path = GetParam().make(Folder());
    ModalGuard guard;

    Start(path.toStdString());
    // A folder is looked through for modules in the background; there are none.
    WaitForImports();
    EXPECT_EQ(Doc().m_pModule, nullptr);
    EXPECT_FALSE(Doc().m_bPlaying);
    EXPECT_EQ(Frame().Notice()->Lines().size(), 1) << "the command line's file is named";

    const QString good = WriteModule("good.mod", Song(2));
    ASSERT_NE(m_app->OpenDocumentFile(good), nullptr);
    Deliver();
    const CModuleFile* playing = Doc().m_pModule;
    Drop(path);
    WaitForImports();
    EXPECT_EQ(Doc().m_pModule, playing) << "a failed open leaves what plays";
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(m_app->RecentFiles().Names().contains(QFile::encodeName(path)));

    // Still a working player.
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("other.mod", Song(2))), nullptr);
    Deliver();
    EXPECT_TRUE(Doc().m_bPlaying);
    EXPECT_EQ(guard.Modals(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAModuleWindowTest, testing::ValuesIn(kNotModules),
                         [](const auto& info) { return std::string(info.param.what); });

// The settings file as the window meets it at start and leaves it at close.
constexpr int kFirstStartQuality = 4;  // 22050 Hz, 8 bit, mono

struct HostileSettings {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool replaceable;  // a regular file the close may rewrite; anything else must stay as it was
};

void WriteRaw(const std::string& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string Binary()
{
    std::string out;
    std::uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1103515245u + 12345u;
        const char c = static_cast<char>(x >> 24);
        out += c == '[' ? ' ' : c;  // no section header can form
    }
    return out;
}

const HostileSettings kHostileSettings[] = {
    {"Prose", [](const std::string& p) { WriteRaw(p, "Quality is good. Loop=1 means nothing here\n"); }, true},
    {"BinaryBytes", [](const std::string& p) { WriteRaw(p, Binary()); }, true},
    {"LineOfMegabytes", [](const std::string& p) { WriteRaw(p, std::string(8 << 20, 'x') + "\n"); }, true},
    {"Fifo",
     [](const std::string& p) {
         QDir().mkpath(QFileInfo(QString::fromStdString(p)).absolutePath());
         ::mkfifo(p.c_str(), 0644);
     },
     false},
    {"Directory", [](const std::string& p) { QDir().mkpath(QString::fromStdString(p)); }, false},
    {"SparseGigabytes",
     [](const std::string& p) {
         WriteRaw(p, "[Audio]\nQuality=7\n");
         (void)!::truncate(p.c_str(), off_t(6) << 30);
     },
     false},
};

void PrintTo(const HostileSettings& c, std::ostream* os)
{
    *os << c.what;
}

class HostileSettingsWindowTest : public WindowInputTest, public testing::WithParamInterface<HostileSettings> {};

TEST_P(HostileSettingsWindowTest, StartsWithTheDefaultsAndCloseKeepsWhatItCannotRead)
{
    const std::string path = SettingsPath();
    GetParam().make(path);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    ModalGuard guard;
    Start();
    EXPECT_EQ(Frame().m_nQuality, kFirstStartQuality);
    EXPECT_EQ(Frame().m_bLoop, 0);
    EXPECT_TRUE(Frame().m_szAudioPath.isEmpty());
    ASSERT_NE(m_app->OpenDocumentFile(WriteModule("song.mod", Song(1))), nullptr);
    Quit();
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (GetParam().replaceable) {
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(Setting("Audio", "Quality"), std::to_string(kFirstStartQuality));
    } else {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
    EXPECT_EQ(guard.Modals(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsWindowTest, testing::ValuesIn(kHostileSettings),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
