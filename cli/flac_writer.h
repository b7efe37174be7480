// FLAC output through libFLAC: the PCM frames the player streams, losslessly, with the song's
// title as its TITLE tag and ZORBU as its ENCODER.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <FLAC/stream_encoder.h>

#include "output_sink.h"
#include "quality.h"

inline constexpr const char* kFlacEncoderTag = "ZORBU";

class FlacWriter {
public:
    // Writes to the sink, which must stay open while the writer lives.
    explicit FlacWriter(OutputSink& sink);
    ~FlacWriter();
    FlacWriter(const FlacWriter&) = delete;
    FlacWriter& operator=(const FlacWriter&) = delete;

    // Starts the stream. Where the sink can be written again, the stream information is
    // completed at the end (length, checksum); on a pipe the length stays "not known", which
    // the format allows.
    bool Begin(const OutputFormat& format, const std::string& title);
    // Whole frames of PCM as the engine renders them: 8-bit unsigned or 16-bit signed
    // little-endian. FLAC's 8-bit samples are signed, so an 8-bit byte b is coded as b - 128
    // (the usual mapping: silence, 0x80, is 0), and a decoder's value v is the byte v + 128.
    bool Write(const std::uint8_t* pcm, std::size_t bytes);
    // Ends the stream, with the final STREAMINFO where the sink allows.
    bool Finish();

    // After a failure: a sink error when the output could not be written, else 0 and
    // EncoderError() says what the encoder refused.
    int SinkError() const { return m_bSinkFailed ? m_sink.Error() : 0; }
    std::string EncoderError() const;

private:
    struct EncoderDeleter {
        void operator()(FLAC__StreamEncoder* encoder) const;
    };
    struct MetadataDeleter {
        void operator()(FLAC__StreamMetadata* block) const;
    };

    // libFLAC's callbacks, which call the three below.
    friend struct FlacCallbacks;
    bool WriteEncoded(const unsigned char* data, std::size_t bytes);
    bool SeekTo(std::uint64_t offset);
    std::uint64_t Position() const { return m_nPosition; }

    OutputSink& m_sink;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> m_encoder;
    std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> m_tags;
    OutputFormat m_format{};
    std::vector<std::int32_t> m_samples;
    std::uint64_t m_nPosition = 0;  // where the encoder's next bytes go
    std::uint64_t m_nEnd = 0;       // bytes written so far
    bool m_bSinkFailed = false;
};
