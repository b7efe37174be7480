// One song after another on the open device, against the scripted device: what reaches it, when
// the document takes the next song over, songs that do not load, and what cuts the sequence.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "doc_fixture.h"
#include "fake_wave_out.h"
#include "song_sequence.h"

namespace {

// The files in order; tokens are their places from 1.
class TestSequence : public ISongSequence {
public:
    std::vector<std::string> paths;
    std::vector<std::uint64_t> skipped;
    std::vector<std::uint64_t> asked;  // the tokens SongAfter was asked with

    QueuedSong SongAfter(std::uint64_t token) override
    {
        asked.push_back(token);
        if (token >= paths.size())
            return {};
        return {QByteArray::fromStdString(paths[token]), token + 1};
    }
    void SongSkipped(std::uint64_t token, const LoadFailure&) override { skipped.push_back(token); }
};

class SongSequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        view.pDoc = &doc;
        doc.SetMainFrame(&settings);
        doc.SetFirstView(&view);
        doc.SetWaveOutFactory(device->Factory());
        doc.SetSongSequence(&sequence);
        QObject::connect(&doc, &CModuleDoc::songFollowed, [this](std::uint64_t token) { followed.push_back(token); });
        QObject::connect(&doc, &CModuleDoc::songEnded, [this] { ++ended; });
    }
    void TearDown() override
    {
        doc.OnCloseDocument();
        DeliverPosted();
    }
    // Opens the first file of the sequence and lets it play.
    void Start()
    {
        ASSERT_TRUE(doc.OnOpenDocument(QByteArray::fromStdString(sequence.paths[0])));
        // As the shell does after an open.
        doc.SetPathName(QByteArray::fromStdString(sequence.paths[0]));
        doc.SetSongToken(1);
        DeliverPosted();
        ASSERT_TRUE(doc.m_bPlaying);
    }
    void Play(std::uint32_t n)
    {
        for (std::uint32_t i = 0; i < n && doc.m_bPlaying; ++i) {
            device->Complete(1);
            DeliverPosted();
        }
    }
    std::vector<std::uint8_t> Written() const
    {
        std::vector<std::uint8_t> all;
        for (const auto& w : device->written)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    std::vector<std::uint8_t> Songs(std::initializer_list<int> places, int quality) const
    {
        std::vector<std::uint8_t> all;
        for (int place : places) {
            const std::vector<std::uint8_t> song = RenderDirect(sequence.paths[static_cast<std::size_t>(place)], quality, false);
            all.insert(all.end(), song.begin(), song.end());
        }
        return all;
    }

    std::shared_ptr<FakeWaveOutScript> device = std::make_shared<FakeWaveOutScript>();
    TestView view;
    TestSettings settings;
    TestSequence sequence;
    CModuleDoc doc;
    std::vector<std::uint64_t> followed;
    int ended = 0;
};

// Songs of 2, 3 and 1 orders at speed 1: 1.28 s an order, longer than the ring for the first.
TEST_F(SongSequenceTest, EachSongFollowsTheLastWithoutAGapOnTheSameOpenDevice)
{
    sequence.paths = {WriteModule(Song(2, 1)), WriteModule(Song(3, 1)), WriteModule(Song(1, 1))};
    Start();
    Play(10000);
    EXPECT_FALSE(doc.m_bPlaying);
    EXPECT_EQ(device->Count("open"), 1u);
    EXPECT_EQ(Written(), Songs({0, 1, 2}, settings.nQuality)) << "the three songs' bytes, one right behind the other";
    EXPECT_EQ(followed, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(doc.GetPathName().toStdString(), sequence.paths[2]);
    EXPECT_EQ(doc.SongToken(), 3u);
}

TEST_F(SongSequenceTest, TheNextSongIsTheDocumentsOnlyOnceItIsHeard)
{
    sequence.paths = {WriteModule(Song(2, 1)), WriteModule(Song(5, 1))};
    Start();
    // The renderer reaches the end of the first song while a ring of it is still to be heard.
    while (followed.empty() && sequence.asked.empty() && doc.m_bPlaying)
        Play(1);
    ASSERT_EQ(sequence.asked, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(followed.empty());
    EXPECT_EQ(doc.GetPathName().toStdString(), sequence.paths[0]);
    EXPECT_EQ(doc.m_nPosMax, 2 * 64);
    Play(CModuleDoc::kMaxBuffers);
    ASSERT_EQ(followed, std::vector<std::uint64_t>{2});
    EXPECT_EQ(doc.GetPathName().toStdString(), sequence.paths[1]);
    EXPECT_EQ(doc.m_nPosMax, 5 * 64);
    EXPECT_LT(doc.HeardPosition(), 64u) << "heard from the new song's top";
    EXPECT_LT(doc.HeardTimeMs(), 2000u) << "its clock counts from its own top";
}

TEST_F(SongSequenceTest, ASongThatDoesNotLoadIsPassedOverAndTheOneAfterFollows)
{
    sequence.paths = {WriteModule(Song(2, 1)), WriteBytes({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd'}),
                      "/nowhere/gone.mod", WriteModule(Song(1, 1))};
    Start();
    Play(10000);
    EXPECT_EQ(sequence.skipped, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(followed, std::vector<std::uint64_t>{4});
    EXPECT_EQ(Written(), Songs({0, 3}, settings.nQuality));
    EXPECT_FALSE(doc.LastLoadFailure()) << "the songs passed over are not the document's failure";
}

struct CutCase {
    const char* what;
    void (*cut)(CModuleDoc& doc);
    bool playing;  // after the cut
};

class SongSequenceCutTest : public SongSequenceTest, public testing::WithParamInterface<CutCase> {};

TEST_P(SongSequenceCutTest, WhatCutsThePlayingSongDropsTheNextOneNotYetHeard)
{
    sequence.paths = {WriteModule(Song(2, 1)), WriteModule(Song(1, 1))};
    Start();
    while (sequence.asked.empty() && doc.m_bPlaying)
        Play(1);
    ASSERT_TRUE(followed.empty());
    GetParam().cut(doc);
    EXPECT_EQ(doc.m_bPlaying, GetParam().playing);
    EXPECT_EQ(doc.GetPathName().toStdString(), sequence.paths[0]) << "the first song stays the document's";
    Play(10000);
    // Played on, the first song ends again and the second is asked for again.
    if (GetParam().playing) {
        EXPECT_EQ(followed, std::vector<std::uint64_t>{2});
        EXPECT_EQ(sequence.asked, (std::vector<std::uint64_t>{1, 1, 2}));
    } else {
        EXPECT_TRUE(followed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SongSequenceCutTest,
    testing::Values(CutCase{"Stop", [](CModuleDoc& d) { d.OnModuleStop(); }, false},
                    CutCase{"Seek", [](CModuleDoc& d) { d.SetPlayPosition(64); }, true},
                    CutCase{"PatternJump", [](CModuleDoc& d) { d.OnPatternPrev(); }, true},
                    CutCase{"ChannelMask", [](CModuleDoc& d) { d.SetChannelMask(1); }, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SongSequenceTest, AnotherOutputFormatEndsTheSongForTheNextToOpenAnew)
{
    sequence.paths = {WriteModule(Song(2, 1)), WriteModule(Song(1, 1))};
    Start();
    settings.nQuality = 11;
    Play(10000);
    EXPECT_TRUE(followed.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(sequence.asked.empty());
}

TEST_F(SongSequenceTest, WithoutASequenceOrAtItsEndTheSongEndsAsAlways)
{
    sequence.paths = {WriteModule(Song(1, 1))};
    Start();
    Play(10000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(sequence.asked, std::vector<std::uint64_t>{1});
    EXPECT_EQ(Written(), Songs({0}, settings.nQuality));
}

}  // namespace
