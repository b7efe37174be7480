// The songs one module holds: orders the first song never reaches start songs of their own, each
// with its own length, in both playback modes; a song starts where SetSongPosition puts it.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "module_builder.h"
#include "subsongs.h"

namespace {

using namespace enginetest;
using modbuild::Fx;
using modbuild::ModuleBuilder;
using modbuild::Note;

// Patterns 0..count-1, each a note on row 0 and, where asked, a jump on its last row played.
struct Jump {
    unsigned pattern;
    std::uint8_t row;
    std::uint8_t order;  // to this order (Bxx)
};

ModuleBuilder GameSong(const std::vector<std::uint8_t>& orders, unsigned patterns, const std::vector<Jump>& jumps,
                       const std::vector<std::pair<unsigned, std::uint8_t>>& speeds = {})
{
    ModuleBuilder m(4);
    const auto s = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("s", 64, 8)));
    for (unsigned p = 0; p < patterns; ++p)
        m.SetCell(p, 0, 0, Note(428, s));
    for (const Jump& j : jumps)
        m.SetCell(j.pattern, j.row, 1, Fx(0xB, j.order));
    for (const auto& [pattern, speed] : speeds)
        m.SetCell(pattern, 0, 2, Fx(0xF, speed));
    return m.SetOrders(orders);
}

struct Case {
    const char* what;
    ModuleBuilder song;
    std::vector<std::uint32_t> starts;
};

std::vector<Case> Cases()
{
    return {
        {"one song that plays every order", GameSong({0, 1, 2}, 3, {}), {0}},
        // Title tune 0-1 looping, level tune 2-3 looping, jingle 4 ending the list.
        {"three tunes", GameSong({0, 1, 2, 3, 4}, 5, {{1, 63, 0}, {3, 63, 2}}), {0, 2, 4}},
        // The second tune jumps into the first one's orders: still a song of its own.
        {"a tune that ends in another", GameSong({0, 1, 2}, 3, {{0, 63, 0}, {1, 63, 0}}), {0, 1, 2}},
        // Order 1 is never reached but order 2, reached, is no song again.
        {"jumps over orders", GameSong({0, 1, 2, 3}, 4, {{0, 63, 2}, {1, 63, 1}, {3, 63, 0}}), {0, 1}},
    };
}

TEST(Subsongs, UnreachedOrdersStartSongsOfTheirOwnInBothModes)
{
    for (const PlaybackOptions& options : {PlaybackOptions{}, kProTrackerMode}) {
        for (const Case& c : Cases()) {
            const auto module = Load(c.song, {}, options);
            ASSERT_EQ(module->m_nLoadState, kLoadComplete);
            std::vector<std::uint32_t> starts;
            for (const Subsong& s : module->GetSubsongs())
                starts.push_back(s.nStartOrder);
            EXPECT_EQ(starts, c.starts) << c.what << (options.mode == PlaybackMode::kProTracker ? " (ProTracker)" : "");
        }
    }
}

TEST(Subsongs, EachLastsAsItsOrdersWouldAsASongOfTheirOwn)
{
    // The second tune plays at speed 3 and loops on its own order after half a pattern.
    const ModuleBuilder song = GameSong({0, 1, 2}, 3, {{1, 63, 0}, {2, 31, 2}}, {{2, 3}});
    const ModuleBuilder alone = GameSong({2}, 3, {{2, 31, 0}}, {{2, 3}});
    for (const PlaybackOptions& options : {PlaybackOptions{}, kProTrackerMode}) {
        const auto module = Load(song, {}, options);
        const std::vector<Subsong> songs = module->GetSubsongs();
        ASSERT_EQ(songs.size(), 2u);
        EXPECT_EQ(songs[0].nDurationMs, module->GetSongDurationMs());
        EXPECT_EQ(songs[1].nStartOrder, 2u);
        EXPECT_EQ(songs[1].nDurationMs, Load(alone, {}, options)->GetSongDurationMs());
        EXPECT_GT(songs[1].nDurationMs, 0u);
        EXPECT_LT(songs[1].nDurationMs, songs[0].nDurationMs / 3);
    }
}

TEST(Subsongs, AFurtherSongPlaysFromItsStartOrder)
{
    const auto module = Load(GameSong({0, 1, 2}, 3, {{1, 63, 0}}));
    const std::vector<Subsong> songs = module->GetSubsongs();
    ASSERT_EQ(songs.size(), 2u);
    module->SetSongPosition(songs[1].nStartOrder * CModuleFile::kRowsPerPattern);
    Ticks(*module, 1);
    EXPECT_EQ(module->GetSongPosition(), 2u * CModuleFile::kRowsPerPattern);
}

TEST(Subsongs, AnEmptyPassStartsNoFurtherSong)
{
    // A pass function that plays nothing past order 0, as a format without subsong support would.
    const std::vector<Subsong> songs = FindSubsongs(4, [](std::uint32_t order) {
        OrderPass pass;
        pass.orders.assign(4, false);
        if (order == 0) {
            pass.orders[0] = true;
            pass.nanoseconds = 5000000;
        }
        return pass;
    });
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].nDurationMs, 5u);
    EXPECT_EQ(FindSubsongs(0, [](std::uint32_t) { return OrderPass{}; }).size(), 0u);
}

}  // namespace
