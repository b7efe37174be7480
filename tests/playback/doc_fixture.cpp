#include "doc_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "module_file.h"
#include "quality.h"

namespace {

// Removes the files written during a test when it ends.
class TempFiles : public testing::EmptyTestEventListener {
public:
    std::vector<std::string> files;
    void OnTestEnd(const testing::TestInfo&) override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        files.clear();
    }
};

TempFiles& Files()
{
    static TempFiles* files = [] {
        auto* f = new TempFiles;
        testing::UnitTest::GetInstance()->listeners().Append(f);  // the listener list owns it
        return f;
    }();
    return *files;
}

}  // namespace

namespace {

std::string NewTempPath()
{
    static std::atomic<unsigned> counter{0};
    const std::string path = testing::TempDir() + "playback_" + std::to_string(::getpid()) + "_" +
                             std::to_string(counter++) + ".mod";
    Files().files.push_back(path);
    return path;
}

}  // namespace

std::string WriteModule(const modbuild::ModuleBuilder& m)
{
    const std::string path = NewTempPath();
    EXPECT_TRUE(m.WriteTo(path));
    return path;
}

std::string WriteBytes(const std::vector<std::uint8_t>& bytes)
{
    const std::string path = NewTempPath();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good());
    return path;
}

std::vector<std::uint8_t> RenderDirect(const std::string& path, int quality, bool loop, std::size_t maxBytes)
{
    const OutputFormat f = QualityFormat(quality);
    CModuleFile module(path.c_str(), f.nRate, f.b16Bit, f.bStereo, loop);
    std::vector<std::uint8_t> out;
    if (module.m_nLoadState != 2)
        return out;
    std::vector<std::uint8_t> buffer(BufferFrames(f) * f.nBytesPerFrame);
    while (out.size() < maxBytes) {
        const std::uint32_t frames = module.Render(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (frames == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + frames * f.nBytesPerFrame);
    }
    return out;
}
