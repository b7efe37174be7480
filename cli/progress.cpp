#include "progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

std::string Clock(std::uint64_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

}  // namespace

Progress::Progress(std::string label, std::uint64_t totalFrames, std::uint32_t rate)
    : m_bEnabled(::isatty(STDERR_FILENO) == 1), m_strLabel(std::move(label)), m_nTotalFrames(totalFrames),
      m_nRate(rate == 0 ? 1 : rate)
{
}

Progress::~Progress()
{
    Finish();
}

void Progress::Update(std::uint64_t frames)
{
    // Once per second of sound is plenty for a terminal and costs nothing.
    const std::uint64_t second = frames / m_nRate;
    if (!m_bEnabled || second == m_nLastSecond)
        return;
    m_nLastSecond = second;
    Draw(frames);
}

void Progress::Draw(std::uint64_t frames)
{
    std::string line = "\r" + m_strLabel + " " + Clock(frames / m_nRate);
    if (m_nTotalFrames != 0) {
        line += " / " + Clock(m_nTotalFrames / m_nRate);
        line += "  " + std::to_string(frames * 100 / m_nTotalFrames) + "%";
    }
    line += "\x1b[K";  // clear what a longer earlier line left
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_bDrawn = true;
}

void Progress::Complete(std::uint64_t frames)
{
    if (m_bEnabled)
        Draw(frames);
    Finish();
}

void Progress::Finish()
{
    if (m_bDrawn) {
        std::fputs("\n", stderr);
        std::fflush(stderr);
        m_bDrawn = false;
    }
}
