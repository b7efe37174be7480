// Taking and restoring a module's snapshot.
#include "module_snapshot.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "module_file.h"
#include "protracker_samples.h"

namespace {

// ProTracker's EFx (funk repeat) inverts the bytes of a playing loop one at a time: a song with
// it changes its sample block while it plays. Other songs never do, and their snapshots need no
// copy of the block.
bool EditsSamples(const SongData& song)
{
    // Walks every stored pattern, whether or not the order list reaches it, so a true answer may
    // cost a needless copy but no edit is missed.
    for (std::uint32_t p = 0; p < song.m_nPatternCount; ++p) {
        if (song.m_pPatterns[p] == nullptr)
            continue;
        for (std::uint32_t row = 0; row < SongData::kRowsPerPattern; ++row) {
            for (std::uint32_t c = 0; c < song.m_nChannels; ++c) {
                const modformat::Cell cell = modformat::DecodeCell(song.CellAt(p, row, c));
                // The low digit must not be zero: EF5 counts, while EF0 inverts nothing.
                if (cell.effect == modformat::kExtended && (cell.param >> 4) == modformat::kFunkRepeat &&
                    (cell.param & 0xF) != 0)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

std::uint64_t CModuleFile::NextSnapshotId()
{
    // Starts at 1 because a fresh snapshot's owner is 0: it matches no module, so Take prepares it
    // and Restore ignores it.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void CModuleFile::PrepareSnapshot(ModuleSnapshot& snapshot) const
{
    snapshot.owner = m_nSnapshotId;
    for (std::size_t g = 0; g < snapshot.accumulators.size(); ++g) {
        // Allocates only where the module has an accumulator, so that Take and Restore can test
        // the snapshot's pointer alone.
        if (m_pShaped->accumulators[g])
            snapshot.accumulators[g] = std::make_unique<mix::StepAccumulator>();
        else
            snapshot.accumulators[g].reset();
    }
    // Only sized here, Take fills it; left empty, it tells Take and Restore that there is no block
    // to copy.
    snapshot.samples.assign(m_pPtSamples && EditsSamples(*this) ? m_pPtSamples->Bytes() : 0, 0);
    if (m_pTracker)
        snapshot.tracker.emplace(m_pTracker->Snapshot());
    else
        snapshot.tracker.reset();
}

void CModuleFile::TakeSnapshot(ModuleSnapshot& snapshot) const
{
    if (snapshot.owner != m_nSnapshotId)
        PrepareSnapshot(snapshot);
    // Copies only the PlayState base out of the module.
    snapshot.play = *this;
    snapshot.end = m_End;
    std::copy(std::begin(m_pShaped->memory), std::end(m_pShaped->memory), snapshot.memory.begin());
    for (std::size_t g = 0; g < snapshot.accumulators.size(); ++g) {
        // Copies the contents into the accumulator Prepare made, which keeps this free of
        // allocation.
        if (snapshot.accumulators[g])
            *snapshot.accumulators[g] = *m_pShaped->accumulators[g];
    }
    if (!snapshot.samples.empty())
        std::memcpy(snapshot.samples.data(), m_pPtSamples->Data(), snapshot.samples.size());
    if (m_pTracker)
        snapshot.tracker->CopyFrom(m_pTracker->Snapshot());
}

void CModuleFile::RestoreSnapshot(const ModuleSnapshot& snapshot)
{
    if (snapshot.owner != m_nSnapshotId)
        return;
    // The cast limits the assignment to the play state; song, options and output format stay as
    // they are.
    static_cast<PlayState&>(*this) = snapshot.play;
    m_End = snapshot.end;
    std::copy(snapshot.memory.begin(), snapshot.memory.end(), std::begin(m_pShaped->memory));
    for (std::size_t g = 0; g < snapshot.accumulators.size(); ++g) {
        if (snapshot.accumulators[g])
            *m_pShaped->accumulators[g] = *snapshot.accumulators[g];
    }
    // Written back into the same block, so its address does not change for the voices playing from
    // it.
    if (!snapshot.samples.empty())
        std::memcpy(m_pPtSamples->Data(), snapshot.samples.data(), snapshot.samples.size());
    if (m_pTracker)
        m_pTracker->Restore(*snapshot.tracker);
}
