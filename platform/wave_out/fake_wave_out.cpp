#include "fake_wave_out.h"

#include <QCoreApplication>

#include <algorithm>

std::uint32_t FakeWaveOutScript::Complete(std::uint32_t n)
{
    std::uint32_t done = 0;
    while (done < n && !queue.empty()) {
        WaveHeader* header = queue.front();
        queue.pop_front();
        header->dwFlags = (header->dwFlags | kWaveHeaderDone) & ~kWaveHeaderInQueue;
        nPlayedBytes += header->dwBufferLength;
        QCoreApplication::postEvent(pTarget, new WaveOutDoneEvent(nId, header));
        ++done;
    }
    return done;
}

WaveOutFactory FakeWaveOutScript::Factory()
{
    std::shared_ptr<FakeWaveOutScript> self = shared_from_this();
    return [self] { return std::make_unique<CFakeWaveOut>(self); };
}

std::uint32_t FakeWaveOutScript::Count(const std::string& call) const
{
    return static_cast<std::uint32_t>(std::count(calls.begin(), calls.end(), call));
}

std::string CFakeWaveOut::LastError() const
{
    if (m_nId == kNoWaveOut)
        return "refused by the script";
    return m_script->bLost ? "the device went away" : std::string();
}

CFakeWaveOut::~CFakeWaveOut()
{
    Close();
}

bool CFakeWaveOut::Open(const WaveFormat& format, QObject* target)
{
    ++m_script->nOpenAttempts;
    if (m_nId != kNoWaveOut || m_script->bOpen || m_script->nOpensToRefuse > 0) {
        if (m_script->nOpensToRefuse > 0)
            --m_script->nOpensToRefuse;
        m_script->calls.push_back("open-failed");
        return false;
    }
    m_nId = NewWaveOutId();
    m_script->calls.push_back("open");
    m_script->bOpen = true;
    m_script->bPaused = false;
    m_script->nId = m_nId;
    m_script->nPlayedBytes = 0;
    m_script->nWrittenBytes = 0;
    m_script->pTarget = target;
    m_script->format = format;
    return true;
}

bool CFakeWaveOut::PrepareHeader(WaveHeader* header)
{
    m_script->calls.push_back("prepare");
    if (m_nId == kNoWaveOut || !header || m_script->nPrepared >= m_script->nMaxPrepared)
        return false;
    ++m_script->nPrepared;
    header->dwFlags |= kWaveHeaderPrepared;
    return true;
}

bool CFakeWaveOut::UnprepareHeader(WaveHeader* header)
{
    m_script->calls.push_back("unprepare");
    if (!header || (header->dwFlags & kWaveHeaderInQueue) || !(header->dwFlags & kWaveHeaderPrepared))
        return false;
    --m_script->nPrepared;
    header->dwFlags &= ~kWaveHeaderPrepared;
    return true;
}

bool CFakeWaveOut::Write(WaveHeader* header)
{
    m_script->calls.push_back("write");
    const std::uint32_t number = ++m_script->nWriteCalls;
    if (m_nId == kNoWaveOut || !header || !(header->dwFlags & kWaveHeaderPrepared) ||
        (header->dwFlags & kWaveHeaderInQueue) || m_script->refusedWrites.count(number))
        return false;
    header->dwFlags = (header->dwFlags | kWaveHeaderInQueue) & ~kWaveHeaderDone;
    m_script->written.emplace_back(header->lpData, header->lpData + header->dwBufferLength);
    m_script->nWrittenBytes += header->dwBufferLength;
    m_script->queue.push_back(header);
    return true;
}

void CFakeWaveOut::Pause()
{
    m_script->calls.push_back("pause");
    m_script->bPaused = true;
}

void CFakeWaveOut::Restart()
{
    m_script->calls.push_back("restart");
    m_script->bPaused = false;
}

void CFakeWaveOut::Reset()
{
    m_script->calls.push_back("reset");
    if (m_nId != kNoWaveOut) {
        m_script->Complete(static_cast<std::uint32_t>(m_script->queue.size()));
        m_script->nPlayedBytes = m_script->nWrittenBytes;
    }
}

void CFakeWaveOut::Close()
{
    if (m_nId == kNoWaveOut)
        return;
    m_script->calls.push_back("close");
    if (!m_script->queue.empty())
        Reset();
    m_script->bOpen = false;
    m_nId = kNoWaveOut;
}
