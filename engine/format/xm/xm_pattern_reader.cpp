#include <string>

#include "xm_format.h"
#include "xm_readers.h"

namespace xmformat {

namespace {

tracker::Cell UnpackedNote(std::uint8_t note)
{
    tracker::Cell cell;
    if (note >= 1 && note <= kLastFileNote)
        cell.note = note; // the model's notes start at C-0 too
    else if (note == kFileKeyOff)
        cell.note = tracker::kNoteOff;
    // Anything above is no note: FastTracker 2 drops it on load.
    return cell;
}

// Unpacks one pattern's cells; a block that ends inside a cell leaves the rest empty, as
// FastTracker 2 reads it.
void Unpack(const std::uint8_t* data, std::size_t size, tracker::Pattern& pattern)
{
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    for (tracker::Cell& cell : pattern.cells) {
        if (at >= size)
            return;
        const std::uint8_t first = next();
        std::uint8_t fields = kPackedNote | kPackedInstrument | kPackedVolume | kPackedEffect | kPackedParam;
        std::uint8_t note = first;
        if (first & kPackedFlag) {
            fields = first;
            note = (fields & kPackedNote) ? next() : 0;
        }
        cell = UnpackedNote(note);
        if (fields & kPackedInstrument)
            cell.instrument = next();
        if (fields & kPackedVolume)
            cell.volume = next();
        if (fields & kPackedEffect)
            cell.effect = next();
        if (fields & kPackedParam)
            cell.param = next();
        cell.hasVolume = cell.volume >= 0x10;
        // Effects past the alphabet do nothing in FastTracker 2; keep the cell's other fields.
        if (cell.effect > 35)
            cell.effect = cell.param = 0;
    }
}

}  // namespace

std::string ReadPatterns(tracker::ByteReader& in, std::uint16_t version, std::uint16_t count, tracker::Song& song)
{
    for (std::uint32_t p = 0; p < count; ++p) {
        const std::size_t start = in.Offset();
        const std::uint32_t headerLength = in.U32();
        in.U8(); // packing type, always 0
        std::uint32_t rows = version >= kWordRowsVersion ? in.U16() : std::uint32_t(in.U8()) + 1;
        const std::uint16_t packedSize = in.U16();
        if (in.Failed() || !in.HasAt(start, headerLength))
            return "pattern " + std::to_string(p) + "'s header runs past the end of the file";
        if (rows == 0 || rows > kMaxRows)
            rows = kDefaultRows; // FastTracker 2's reading of a row count it cannot hold
        in.Seek(start + headerLength);
        const std::uint8_t* packed = in.Span(packedSize);
        if (packed == nullptr)
            return "pattern " + std::to_string(p) + " runs past the end of the file";
        tracker::Pattern pattern;
        pattern.rows = std::uint16_t(rows);
        pattern.cells.assign(std::size_t(rows) * song.channels, tracker::Cell{});
        Unpack(packed, packedSize, pattern);
        song.patterns.push_back(std::move(pattern));
    }
    return {};
}

}  // namespace xmformat
