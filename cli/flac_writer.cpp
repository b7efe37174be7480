#include "flac_writer.h"

#include <algorithm>
#include <cstdlib>

#include <FLAC/metadata.h>

// libFLAC's own choice of speed and size; the files are for listening, not archives.
constexpr unsigned kCompressionLevel = 5;
constexpr int kEightBitSilence = 128;

struct FlacCallbacks {
    static FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte data[], size_t bytes,
                                                uint32_t, uint32_t, void* self)
    {
        return static_cast<FlacWriter*>(self)->WriteEncoded(data, bytes) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                         : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    static FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self)
    {
        return static_cast<FlacWriter*>(self)->SeekTo(offset) ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                              : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self)
    {
        *offset = static_cast<FlacWriter*>(self)->Position();
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

void FlacWriter::EncoderDeleter::operator()(FLAC__StreamEncoder* encoder) const
{
    FLAC__stream_encoder_delete(encoder);
}

void FlacWriter::MetadataDeleter::operator()(FLAC__StreamMetadata* block) const
{
    FLAC__metadata_object_delete(block);
}

FlacWriter::FlacWriter(OutputSink& sink) : m_sink(sink) {}

FlacWriter::~FlacWriter() = default;

namespace {

bool AddTag(FLAC__StreamMetadata* tags, const char* name, const std::string& value)
{
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, value.c_str()))
        return false;
    // On success the block takes the entry's memory.
    if (FLAC__metadata_object_vorbiscomment_append_comment(tags, entry, /*copy=*/false))
        return true;
    std::free(entry.entry);
    return false;
}

}  // namespace

bool FlacWriter::Begin(const OutputFormat& format, const std::string& title)
{
    m_format = format;
    m_encoder.reset(FLAC__stream_encoder_new());
    m_tags.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
    if (!m_encoder || !m_tags)
        return false;
    if ((!title.empty() && !AddTag(m_tags.get(), "TITLE", title)) || !AddTag(m_tags.get(), "ENCODER", kFlacEncoderTag))
        return false;

    FLAC__StreamEncoder* encoder = m_encoder.get();
    FLAC__StreamMetadata* blocks[] = {m_tags.get()};
    const bool configured = FLAC__stream_encoder_set_channels(encoder, format.bStereo ? 2 : 1) &&
                            FLAC__stream_encoder_set_bits_per_sample(encoder, format.b16Bit ? 16 : 8) &&
                            FLAC__stream_encoder_set_sample_rate(encoder, format.nRate) &&
                            FLAC__stream_encoder_set_compression_level(encoder, kCompressionLevel) &&
                            FLAC__stream_encoder_set_metadata(encoder, blocks, 1);
    if (!configured)
        return false;
    const bool rewritable = m_sink.CanRewrite();
    return FLAC__stream_encoder_init_stream(encoder, FlacCallbacks::Write, rewritable ? FlacCallbacks::Seek : nullptr,
                                            rewritable ? FlacCallbacks::Tell : nullptr, nullptr,
                                            this) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

bool FlacWriter::Write(const std::uint8_t* pcm, std::size_t bytes)
{
    const std::size_t bytesPerSample = m_format.b16Bit ? 2 : 1;
    const std::size_t count = bytes / bytesPerSample;
    m_samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (bytesPerSample == 2)
            m_samples[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
        else
            m_samples[i] = pcm[i] - kEightBitSilence;
    }
    const unsigned channels = m_format.bStereo ? 2 : 1;
    return FLAC__stream_encoder_process_interleaved(m_encoder.get(), m_samples.data(),
                                                    static_cast<uint32_t>(count / channels));
}

bool FlacWriter::Finish()
{
    return FLAC__stream_encoder_finish(m_encoder.get());
}

std::string FlacWriter::EncoderError() const
{
    if (!m_encoder)
        return "not enough memory for the encoder";
    return FLAC__stream_encoder_get_resolved_state_string(m_encoder.get());
}

bool FlacWriter::WriteEncoded(const unsigned char* data, std::size_t bytes)
{
    const bool ok = m_nPosition == m_nEnd ? m_sink.Write(data, bytes) : m_sink.RewriteAt(m_nPosition, data, bytes);
    if (!ok) {
        m_bSinkFailed = true;
        return false;
    }
    m_nPosition += bytes;
    m_nEnd = std::max(m_nEnd, m_nPosition);
    return true;
}

bool FlacWriter::SeekTo(std::uint64_t offset)
{
    if (offset > m_nEnd)
        return false;
    m_nPosition = offset;
    return true;
}
