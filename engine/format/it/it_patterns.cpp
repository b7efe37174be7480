#include <array>

#include "byte_reader.h"
#include "it_format.h"
#include "it_sections.h"

namespace itformat {

namespace {

std::uint8_t NoteOf(std::uint8_t fileNote)
{
    if (fileNote <= kFileLastNote)
        return std::uint8_t(fileNote + 1);
    if (fileNote == kFileNoteOff)
        return tracker::kNoteOff;
    if (fileNote == kFileNoteCut)
        return tracker::kNoteCut;
    return tracker::kNoteFade;
}

// Walks a pattern's packed rows, handing each cell to `put` (row, channel 0..63, cell); false
// when the data ends inside a cell. Data that ends between cells leaves the rest of the rows
// empty, as the tracker reads them.
template <typename Put>
bool Unpack(tracker::ByteReader& r, std::uint32_t rows, Put put)
{
    std::array<std::uint8_t, kChannels> masks{};
    std::array<tracker::Cell, kChannels> last{};
    std::uint32_t row = 0;
    while (row < rows) {
        if (!r.Has(1))
            return true;
        const std::uint8_t channelByte = r.U8();
        if (channelByte == 0) {
            ++row;
            continue;
        }
        const std::uint32_t channel = (channelByte - 1u) & 63u;
        if (channelByte & 0x80)
            masks[channel] = r.U8();
        const std::uint8_t mask = masks[channel];
        tracker::Cell cell;
        tracker::Cell& prev = last[channel];
        if (mask & kMaskNote)
            prev.note = cell.note = NoteOf(r.U8());
        if (mask & kMaskInstrument)
            prev.instrument = cell.instrument = r.U8();
        if (mask & kMaskVolume) {
            prev.volume = cell.volume = r.U8();
            prev.hasVolume = cell.hasVolume = true;
        }
        if (mask & kMaskEffect) {
            prev.effect = cell.effect = r.U8();
            prev.param = cell.param = r.U8();
        }
        if (mask & kMaskLastNote)
            cell.note = prev.note;
        if (mask & kMaskLastInstrument)
            cell.instrument = prev.instrument;
        if (mask & kMaskLastVolume) {
            cell.volume = prev.volume;
            cell.hasVolume = prev.hasVolume;
        }
        if (mask & kMaskLastEffect) {
            cell.effect = prev.effect;
            cell.param = prev.param;
        }
        if (r.Failed())
            return false;
        put(row, channel, cell);
    }
    return true;
}

}  // namespace

std::uint32_t PatternChannels(std::span<const std::uint8_t> file, std::size_t offset)
{
    if (offset == 0 || offset + kPatternHeaderSize > file.size())
        return 0;
    tracker::ByteReader r(file.data(), file.size());
    r.Seek(offset);
    const std::uint16_t length = r.U16();
    const std::uint16_t rows = r.U16();
    r.Skip(4);
    tracker::ByteReader packed(file.data() + r.Offset(), std::min<std::size_t>(length, file.size() - r.Offset()));
    std::uint32_t highest = 0;
    Unpack(packed, rows, [&](std::uint32_t, std::uint32_t channel, const tracker::Cell& cell) {
        if (cell != tracker::Cell{})
            highest = std::max(highest, channel + 1);
    });
    return highest;
}

std::string ReadPattern(std::span<const std::uint8_t> file, std::size_t offset, std::uint32_t channels,
                        tracker::Pattern& out)
{
    // A pattern without data is 64 empty rows, as the tracker makes it.
    if (offset == 0) {
        out.rows = 64;
        out.cells.assign(std::size_t(out.rows) * channels, tracker::Cell{});
        return {};
    }
    tracker::ByteReader r(file.data(), file.size());
    r.Seek(offset);
    const std::uint16_t length = r.U16();
    const std::uint16_t rows = r.U16();
    r.Skip(4);
    if (r.Failed())
        return "its header runs past the end of the file";
    if (rows == 0 || rows > kMaxRows)
        return "it has " + std::to_string(rows) + " rows (1 to 200 can be)";
    if (!r.Has(length))
        return "its rows run past the end of the file";
    out.rows = rows;
    out.cells.assign(std::size_t(rows) * channels, tracker::Cell{});
    tracker::ByteReader packed(file.data() + r.Offset(), length);
    const bool whole = Unpack(packed, rows, [&](std::uint32_t row, std::uint32_t channel, const tracker::Cell& cell) {
        if (channel < channels)
            out.cells[std::size_t(row) * channels + channel] = cell;
    });
    if (!whole)
        return "its rows run past its packed length";
    return {};
}

}  // namespace itformat
