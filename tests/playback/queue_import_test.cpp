// What opening files and folders queues: a folder's modules by their content, in the order a
// file manager lists them, requests in the order made, and the files delivered in batches.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

#include "archive_builder.h"
#include "natural_order.h"
#include "power_cruncher.h"
#include "queue_fixture.h"
#include "queue_import.h"

namespace {

class QueueImportTest : public QueueFolderTest {
protected:
    // Runs the request to its end; returns everything it found, and the batch sizes.
    QByteArrayList Import(const QByteArrayList& paths, std::vector<int>* batches = nullptr)
    {
        CQueueImport import;
        QByteArrayList found;
        bool done = false;
        QObject::connect(&import, &CQueueImport::filesFound, [&](CQueueImport::RequestId, const QByteArrayList& files) {
            found += files;
            if (batches)
                batches->push_back(static_cast<int>(files.size()));
        });
        QObject::connect(&import, &CQueueImport::requestDone, [&] { done = true; });
        import.Add(paths);
        EXPECT_EQ(import.Pending(), 1);
        EXPECT_TRUE(RunEventsUntil([&] { return done; }));
        EXPECT_EQ(import.Pending(), 0);
        return found;
    }
    QByteArrayList InFolder(const QByteArray& folder, std::initializer_list<const char*> names)
    {
        QByteArrayList paths;
        for (const char* name : names)
            paths.append(folder + '/' + name);
        return paths;
    }
};

TEST_F(QueueImportTest, AFolderGivesTheModulesInItByTheirContentWhateverTheirNames)
{
    const QByteArray folder = MakeFolder("tunes");
    WriteModule("tunes/song.mod", TitledSong("a"));
    WriteModule("tunes/renamed.txt", TitledSong("b"));          // a module all the same
    WriteModule("tunes/mod.old-style", TitledSong("c"));
    WriteModule("tunes/fifteen.stk", [] {
        modbuild::ModuleBuilder m = modbuild::ModuleBuilder::FifteenSample();
        m.SetCell(0, 0, 0, modbuild::Note(428, static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("s", 64, 8)))));
        return m.SetOrders({0});
    }());
    WriteText("tunes/readme.mod", "Not a module at all, though its name says so.\n");
    WriteText("tunes/cover.jpg", std::string(4000, '\xff'));
    WriteModule("tunes/.hidden.mod", TitledSong("d"));          // as a file manager hides it
    MakeFolder("tunes/more");
    WriteModule("tunes/more/inner.mod", TitledSong("e"));       // subfolders are not looked into
    ASSERT_EQ(::mkfifo((folder + "/pipe.mod").constData(), 0644), 0);  // must not block the scan

    EXPECT_EQ(Import({folder}), InFolder(folder, {"fifteen.stk", "mod.old-style", "renamed.txt", "song.mod"}));
}

TEST_F(QueueImportTest, AnArchiveGivesTheModulesInsideItAsAFolderDoes)
{
    const std::vector<std::uint8_t> song = TitledSong("a").Bytes();
    const std::vector<std::uint8_t> inner = packbuild::Archive(packbuild::Packing::tarXz, {{"deep.mod", song}});
    const QByteArray zip = WriteBytes("pack.zip", packbuild::Archive(packbuild::Packing::zip, {{"track10.mod", song},
                                                                                             {"track9.mod", song},
                                                                                             {"inner.tar.xz", inner},
                                                                                             {"readme.txt", {'h', 'i'}}}));
    EXPECT_EQ(Import({zip}),
              (QByteArrayList{zip + "/inner.tar.xz/deep.mod", zip + "/track9.mod", zip + "/track10.mod"}));

    // In a folder, archives, crunched and compressed modules come in beside the plain ones.
    const QByteArray folder = MakeFolder("mixed");
    WriteBytes("mixed/a.mod", song);
    WriteBytes("mixed/b.zip", packbuild::Archive(packbuild::Packing::zip, {{"x.mod", song}}));
    WriteBytes("mixed/c.pp", packbuild::PowerCrunch(song));
    WriteBytes("mixed/d.mod.gz", packbuild::Archive(packbuild::Packing::gzip, {{"d.mod", song}}));
    WriteBytes("mixed/e.gz", packbuild::Archive(packbuild::Packing::gzip, {{"e", {'t', 'e', 'x', 't'}}}));
    EXPECT_EQ(Import({folder}), (QByteArrayList{folder + "/a.mod", folder + "/b.zip/x.mod", folder + "/c.pp",
                                                folder + "/d.mod.gz"}));
}

TEST_F(QueueImportTest, AFilesNameIsQueuedAsItIsAndRequestsKeepTheirOrder)
{
    const QByteArray folder = MakeFolder("f");
    WriteModule("f/2.mod", TitledSong("x"));
    WriteModule("f/1.mod", TitledSong("x"));
    const QByteArray text = WriteText("notes.txt", "words");
    const QByteArray missing = Path("missing.mod");

    CQueueImport import;
    std::vector<std::pair<CQueueImport::RequestId, QByteArray>> found;
    std::vector<CQueueImport::RequestId> done;
    QObject::connect(&import, &CQueueImport::filesFound, [&](CQueueImport::RequestId id, const QByteArrayList& files) {
        for (const QByteArray& f : files)
            found.emplace_back(id, f);
    });
    QObject::connect(&import, &CQueueImport::requestDone, [&](CQueueImport::RequestId id) { done.push_back(id); });
    const CQueueImport::RequestId first = import.Add({text, folder, missing});
    const CQueueImport::RequestId second = import.Add({folder + "/2.mod"});
    EXPECT_EQ(import.Pending(), 2);
    ASSERT_TRUE(RunEventsUntil([&] { return done.size() == 2; }));
    const std::vector<std::pair<CQueueImport::RequestId, QByteArray>> expected = {
        {first, text}, {first, folder + "/1.mod"}, {first, folder + "/2.mod"}, {first, missing}, {second, folder + "/2.mod"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(done, (std::vector<CQueueImport::RequestId>{first, second}));
}

TEST_F(QueueImportTest, ABigFolderComesInBatchesOfBoundedSizeInNameOrder)
{
    const QByteArray folder = MakeFolder("big");
    const std::vector<std::uint8_t> bytes = TitledSong("x").Bytes();
    constexpr int kFiles = 3 * CQueueImport::kBatchFiles + 7;
    QByteArrayList expected;
    for (int i = 1; i <= kFiles; ++i) {
        const std::string name = "big/track" + std::to_string(i) + ".mod";
        WriteBytes(name, bytes);
        expected.append(Path(name));
    }
    std::vector<int> batches;
    EXPECT_EQ(Import({folder}, &batches), expected);
    for (int size : batches)
        EXPECT_LE(size, CQueueImport::kBatchFiles);
    EXPECT_GE(batches.size(), 4u);
}

TEST_F(QueueImportTest, AFolderThatCannotBeReadGivesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    const QByteArray folder = MakeFolder("locked");
    WriteModule("locked/a.mod", TitledSong("a"));
    ASSERT_EQ(::chmod(folder.constData(), 0), 0);
    EXPECT_TRUE(Import({folder}).isEmpty());
    ::chmod(folder.constData(), 0700);
}

TEST_F(QueueImportTest, StoppingWithRequestsPendingDeliversNothingMore)
{
    const QByteArray folder = MakeFolder("many");
    const std::vector<std::uint8_t> bytes = TitledSong("x").Bytes();
    for (int i = 0; i < 500; ++i)
        WriteBytes("many/" + std::to_string(i) + ".mod", bytes);
    int delivered = 0;
    {
        CQueueImport import;
        QObject::connect(&import, &CQueueImport::filesFound, [&] { ++delivered; });
        for (int i = 0; i < 20; ++i)
            import.Add({folder});
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(delivered, 0);
}

struct OrderCase {
    const char* what;
    QByteArrayList names;
    QByteArrayList sorted;
};

class NaturalOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, SortsAsAFileManagerLists)
{
    QByteArrayList names = GetParam().names;
    SortNaturally(names);
    EXPECT_EQ(names, GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    testing::Values(OrderCase{"NumbersByValue", {"t10.mod", "t2.mod", "t1.mod"}, {"t1.mod", "t2.mod", "t10.mod"}},
                    OrderCase{"CaseAside", {"b.mod", "A.mod", "a2.mod"}, {"A.mod", "a2.mod", "b.mod"}},
                    OrderCase{"EqualTextByBytes", {"a.mod", "A.mod"}, {"A.mod", "a.mod"}},
                    OrderCase{"LeadingZeros", {"track 010.mod", "track 9.mod"}, {"track 9.mod", "track 010.mod"}},
                    OrderCase{"NotValidText", {"\xff" "b.mod", "a.mod"}, {"a.mod", "\xff" "b.mod"}},
                    OrderCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(QueueImportTest, IsModuleFileLooksAtTheFileItself)
{
    EXPECT_TRUE(IsModuleFile(WriteModule("a.bin", TitledSong("a"))));
    EXPECT_FALSE(IsModuleFile(WriteText("a.mod", "text")));
    EXPECT_FALSE(IsModuleFile(Path("none.mod")));
    EXPECT_FALSE(IsModuleFile(MakeFolder("dir.mod")));
    EXPECT_FALSE(IsModuleFile("/dev/zero"));
}

}  // namespace
