// A progress line on standard error, redrawn in place, shown only when standard error is a
// terminal so that logs and pipes stay clean.
#pragma once

#include <cstdint>
#include <string>

class Progress {
public:
    // totalFrames 0 = not known; rate in frames per second.
    Progress(std::string label, std::uint64_t totalFrames, std::uint32_t rate);
    ~Progress();

    void Update(std::uint64_t frames);
    // Draws the final count and ends the line.
    void Complete(std::uint64_t frames);
    // Ends the line, if one was drawn.
    void Finish();

private:
    void Draw(std::uint64_t frames);

    bool m_bEnabled;
    bool m_bDrawn = false;
    std::string m_strLabel;
    std::uint64_t m_nTotalFrames;
    std::uint32_t m_nRate;
    std::uint64_t m_nLastSecond = ~0ull;
};
