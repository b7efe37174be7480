// The operations of a loaded module that hand over to the sequencer of its playback mode.
#include "module_file.h"

#include "classic_sequencer.h"

void CModuleFile::ProcessTick()
{
    ClassicSequencer(*this, m_nRate, m_bLoop != 0, *this).Tick();
}

void CModuleFile::SetSongPosition(SongPosition position)
{
    ClassicSequencer::SetPosition(*this, *this, position);
}
