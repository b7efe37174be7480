#include "demo_song.h"

#include <filesystem>

std::string DemoSongPath(const std::string& executablePath)
{
    const std::filesystem::path folder = std::filesystem::path(executablePath).parent_path();
    return (folder / ZORBU_DATA_FROM_BINDIR / "zorbu-demo.mod").lexically_normal().string();
}
