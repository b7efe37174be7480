// The committed demo song is what the composer writes, and is the song it is meant to be.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "module_file.h"

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(DemoSong, ComposerReproducesTheCommittedFile)
{
    const std::string out = testing::TempDir() + "zorbu-demo-" + std::to_string(::getpid()) + ".mod";
    const std::string command = std::string("'") + ZORBU_DEMO_COMPOSER + "' '" + out + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const std::vector<std::uint8_t> fresh = ReadBytes(out);
    ::unlink(out.c_str());
    const std::vector<std::uint8_t> committed = ReadBytes(ZORBU_DEMO_SONG);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(fresh.size(), committed.size());
    EXPECT_TRUE(fresh == committed) << "re-run the composer and commit its output";
}

class CommittedDemo : public testing::Test {
protected:
    CModuleFile module{ZORBU_DEMO_SONG, 44100, true, true, false};
};

TEST_F(CommittedDemo, IsAFourChannelSongOf20To60Seconds)
{
    ASSERT_EQ(module.m_nLoadState, 2u);
    EXPECT_STREQ(module.m_szNames[0], "ZORBU Demo");
    EXPECT_EQ(module.m_nSamples, 31u);
    EXPECT_EQ(module.m_nChannels, 4u);
    EXPECT_GE(module.GetSongDuration(), 20u);
    EXPECT_LE(module.GetSongDuration(), 60u);
}

TEST_F(CommittedDemo, UsesTheEffectsItShowsOff)
{
    ASSERT_EQ(module.m_nLoadState, 2u);
    std::set<unsigned> used;  // effect, or 0xE0 + the extended command
    for (std::uint32_t order = 0; order < module.GetSongLength(); ++order) {
        const std::uint8_t* pattern = module.m_pPatterns[module.m_Order[order]];
        for (std::uint32_t cell = 0; cell < 64 * module.m_nChannels; ++cell) {
            const unsigned effect = pattern[cell * 4 + 2] & 0x0F;
            const unsigned param = pattern[cell * 4 + 3];
            if (effect == 0 && param == 0)
                continue;
            used.insert(effect == 0xE ? 0xE0 + (param >> 4) : effect);
        }
    }
    for (unsigned wanted : {0x0u, 0x1u, 0x2u, 0x3u, 0x4u, 0x9u, 0xAu, 0xCu, 0xDu, 0xFu, 0xECu})
        EXPECT_TRUE(used.count(wanted)) << "effect " << std::hex << wanted << " is not used";
}

TEST_F(CommittedDemo, IsNeitherSilentNorClipped)
{
    ASSERT_EQ(module.m_nLoadState, 2u);
    std::vector<std::uint8_t> buffer(4410 * 4);
    std::int64_t peak = 0, atLimit = 0, frames = 0;
    double energy = 0;
    module.SetSongPosition(0);
    while (std::uint32_t got = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()))) {
        for (std::uint32_t i = 0; i < got * 2; ++i) {
            const auto v = static_cast<std::int16_t>(buffer[i * 2] | (buffer[i * 2 + 1] << 8));
            peak = std::max<std::int64_t>(peak, std::abs(v));
            atLimit += (v == 32767 || v == -32768) ? 1 : 0;
            energy += double(v) * v;
        }
        frames += got;
    }
    ASSERT_GT(frames, 0);
    const double rms = std::sqrt(energy / double(frames * 2));
    EXPECT_GT(rms, 2000.0);    // louder than -24 dBFS on average
    EXPECT_LT(peak, 32000);    // headroom left
    EXPECT_EQ(atLimit, 0);
}

}  // namespace
