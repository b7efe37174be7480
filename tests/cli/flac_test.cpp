// `zorbu-cli render` to FLAC, decoded again with libFLAC: exactly the PCM that --raw writes, with
// the stream information and tags it should carry, to a file, a pipe or after earlier output.
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "quality.h"

namespace {

struct Decoded {
    bool bOk = false;
    unsigned rate = 0, channels = 0, bits = 0;
    std::uint64_t totalSamples = 0;
    bool bChecksum = false;  // STREAMINFO holds an MD5 of the samples
    std::map<std::string, std::string> tags;
    std::vector<std::uint8_t> pcm;  // the samples as the engine's bytes
};

FLAC__StreamDecoderWriteStatus OnFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const channels[], void* target)
{
    Decoded& d = *static_cast<Decoded*>(target);
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (unsigned c = 0; c < frame->header.channels; ++c) {
            const FLAC__int32 v = channels[c][i];
            if (frame->header.bits_per_sample == 8) {
                // Back from FLAC's signed 8 bits to unsigned bytes around 0x80.
                d.pcm.push_back(static_cast<std::uint8_t>(v + 128));
            } else {
                d.pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
                d.pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
            }
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* target)
{
    Decoded& d = *static_cast<Decoded*>(target);
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
        const FLAC__StreamMetadata_StreamInfo& info = block->data.stream_info;
        d.rate = info.sample_rate;
        d.channels = info.channels;
        d.bits = info.bits_per_sample;
        d.totalSamples = info.total_samples;
        d.bChecksum = std::any_of(std::begin(info.md5sum), std::end(info.md5sum), [](FLAC__byte b) { return b != 0; });
    } else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const FLAC__StreamMetadata_VorbisComment& comments = block->data.vorbis_comment;
        for (FLAC__uint32 i = 0; i < comments.num_comments; ++i) {
            const std::string entry(reinterpret_cast<const char*>(comments.comments[i].entry),
                                    comments.comments[i].length);
            const std::size_t eq = entry.find('=');
            d.tags[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
        }
    }
}

void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* target)
{
    static_cast<Decoded*>(target)->bOk = false;
}

// Decodes the FLAC stream in bytes, from offset on.
Decoded Decode(const std::vector<std::uint8_t>& bytes, std::size_t offset = 0)
{
    struct Source {
        const std::vector<std::uint8_t>& bytes;
        std::size_t at;
        Decoded decoded;
    } source{bytes, offset, {}};
    const auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* size, void* s) {
        Source& src = *static_cast<Source*>(s);
        const std::size_t n = std::min(*size, src.bytes.size() - src.at);
        std::memcpy(buffer, src.bytes.data() + src.at, n);
        src.at += n;
        *size = n;
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [](const FLAC__StreamDecoder* dec, const FLAC__Frame* f, const FLAC__int32* const c[], void* s) {
        return OnFrame(dec, f, c, &static_cast<Source*>(s)->decoded);
    };
    const auto metadata = [](const FLAC__StreamDecoder* dec, const FLAC__StreamMetadata* b, void* s) {
        OnMetadata(dec, b, &static_cast<Source*>(s)->decoded);
    };
    const auto error = [](const FLAC__StreamDecoder* dec, FLAC__StreamDecoderErrorStatus e, void* s) {
        OnError(dec, e, &static_cast<Source*>(s)->decoded);
    };
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return {};
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    source.decoded.bOk = FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr, write,
                                                          metadata, error, &source) ==
                         FLAC__STREAM_DECODER_INIT_STATUS_OK;
    if (source.decoded.bOk) {
        const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder);
        // finish checks the samples against the stream's MD5, where it holds one.
        const bool checked = FLAC__stream_decoder_finish(decoder);
        source.decoded.bOk = source.decoded.bOk && processed && checked;
    }
    FLAC__stream_decoder_delete(decoder);
    return source.decoded;
}

std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

class FlacEveryQuality : public testing::TestWithParam<int> {};

TEST_P(FlacEveryQuality, DecodesToExactlyTheRawPcmWithTitleAndEncoder)
{
    const int quality = GetParam();
    const std::string q = std::to_string(quality);
    ScratchDir dir;
    const std::string song = dir.File("busy.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const CliResult raw = RunCli({"render", song, "--raw", "-o", "-", "--quality", q});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    const std::string flac = dir.File("busy.flac");
    const CliResult r = RunCli({"render", song, "-o", flac, "--quality", q});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Decoded d = Decode(ReadFileBytes(flac));
    ASSERT_TRUE(d.bOk);
    const OutputFormat format = QualityFormat(quality);
    EXPECT_EQ(d.rate, format.nRate);
    EXPECT_EQ(d.channels, format.bStereo ? 2u : 1u);
    EXPECT_EQ(d.bits, format.b16Bit ? 16u : 8u);
    EXPECT_EQ(d.totalSamples, raw.out.size() / format.nBytesPerFrame);
    EXPECT_TRUE(d.bChecksum);
    EXPECT_EQ(d.tags, (std::map<std::string, std::string>{{"TITLE", "Busy Song"}, {"ENCODER", "ZORBU"}}));
    EXPECT_TRUE(d.pcm == Bytes(raw.out)) << "decoded " << d.pcm.size() << " bytes, raw " << raw.out.size();
}

INSTANTIATE_TEST_SUITE_P(Qualities, FlacEveryQuality, testing::Range(0, 12),
                         [](const testing::TestParamInfo<int>& info) { return "Quality" + std::to_string(info.param); });

class FlacTest : public testing::Test {
protected:
    void SetUp() override
    {
        song = dir.File("busy.mod");
        ASSERT_TRUE(BusySong().WriteTo(song));
        const CliResult r = RunCli({"render", song, "--raw", "-o", "-", "--quality", "9"});
        ASSERT_EQ(r.exitCode, 0);
        raw = Bytes(r.out);
    }
    ScratchDir dir;
    std::string song;
    std::vector<std::uint8_t> raw;
};

TEST_F(FlacTest, ToAPipeDecodesTheSameWithTheLengthLeftUnknown)
{
    const CliResult r = RunCli({"render", song, "--format", "flac", "-o", "-", "--quality", "9"}, {"", StdoutMode::kPipe});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Decoded d = Decode(Bytes(r.out));
    ASSERT_TRUE(d.bOk);
    EXPECT_EQ(d.totalSamples, 0u);
    EXPECT_FALSE(d.bChecksum);
    EXPECT_TRUE(d.pcm == raw);
}

TEST_F(FlacTest, AfterEarlierOutputIsCompletedInItsOwnPlace)
{
    const CliResult r =
        RunCli({"render", song, "--format", "flac", "-o", "-", "--quality", "9"}, {"", StdoutMode::kAfterText});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string earlier = kEarlierOutput;
    ASSERT_EQ(r.out.compare(0, earlier.size(), earlier), 0);
    const Decoded d = Decode(Bytes(r.out), earlier.size());
    ASSERT_TRUE(d.bOk);
    EXPECT_EQ(d.totalSamples, raw.size() / 2);
    EXPECT_TRUE(d.bChecksum);
    EXPECT_TRUE(d.pcm == raw);
}

TEST_F(FlacTest, UntitledSongHasNoTitleTag)
{
    const std::string untitled = dir.File("untitled.mod");
    modbuild::ModuleBuilder m = BusySong();
    m.SetTitle("");
    ASSERT_TRUE(m.WriteTo(untitled));
    const CliResult r = RunCli({"render", untitled, "-o", dir.File("u.flac")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Decoded d = Decode(ReadFileBytes(dir.File("u.flac")));
    ASSERT_TRUE(d.bOk);
    EXPECT_EQ(d.tags, (std::map<std::string, std::string>{{"ENCODER", "ZORBU"}}));
}

struct ChoiceCase {
    const char* name;
    const char* output;  // in the case's folder
    std::vector<std::string> options;
    const char* kind;  // "flac", "wav" or "raw"
};

class FlacChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FlacChoice, TheNameChoosesUnlessTheFormatIsGiven)
{
    const ChoiceCase& c = GetParam();
    ScratchDir dir;
    const std::string song = dir.File("busy.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    const std::string out = dir.File(c.output);
    std::vector<std::string> args{"render", song, "-o", out, "--quality", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunCli(args).exitCode, 0);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(out);
    const std::vector<std::uint8_t> pcm = RenderDirect(song, {0});
    ASSERT_GE(bytes.size(), 4u);
    const std::string magic(bytes.begin(), bytes.begin() + 4);
    if (std::string(c.kind) == "flac") {
        EXPECT_EQ(magic, "fLaC");
        EXPECT_TRUE(Decode(bytes).pcm == pcm);
    } else if (std::string(c.kind) == "wav") {
        EXPECT_EQ(magic, "RIFF");
        EXPECT_TRUE(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()) == pcm);
    } else {
        EXPECT_TRUE(bytes == pcm);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FlacChoice,
                         testing::Values(ChoiceCase{"FlacName", "song.flac", {}, "flac"},
                                         ChoiceCase{"FlacNameInCapitals", "SONG.FLAC", {}, "flac"},
                                         ChoiceCase{"WavName", "song.wav", {}, "wav"},
                                         ChoiceCase{"OtherName", "song.snd", {}, "wav"},
                                         ChoiceCase{"FormatFlacOverAWavName", "song.wav", {"--format", "flac"}, "flac"},
                                         ChoiceCase{"FormatWavOverAFlacName", "song.flac", {"--format=WAV"}, "wav"},
                                         ChoiceCase{"RawOverAFlacName", "song.flac", {"--raw"}, "raw"},
                                         ChoiceCase{"FormatRaw", "song.pcm", {"--format", "raw"}, "raw"}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(RenderDefaultName, FollowsTheFormat)
{
    ScratchDir dir;
    const std::string song = dir.File("busy.mod");
    ASSERT_TRUE(BusySong().WriteTo(song));
    CliOptions options;
    options.workingDirectory = dir.Path();
    for (const auto& [option, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, "busy.wav"}, {{"--format", "flac"}, "busy.flac"}, {{"--raw"}, "busy.raw"}}) {
        std::vector<std::string> args{"render", song};
        args.insert(args.end(), option.begin(), option.end());
        ASSERT_EQ(RunCli(args, options).exitCode, 0) << name;
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    }
}

}  // namespace
