// Renders a module with another library for a number of seconds of sound, the way `zorbu-cli
// render` does (44.1 kHz, 16-bit stereo, 100 ms buffers, looping), and throws the sound away: the
// other side of the whole-process comparison in whole_process.py.
//
//   other_render libxmp|libmikmod FILE SECONDS [linear|spline|nearest] [amiga] [separation P] [mute C]
//
// libxmp's "amiga" is its Paula mixer (XMP_FLAGS_A500); libmikmod has none and refuses it, as it
// refuses spline (its high-quality mixer is its best interpolation). Channels count from 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xmp.h>
#if ZORBU_HAVE_MIKMOD
#include <mikmod.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kBufferBytes = kRate / 10 * 4;

struct Options {
    std::string interpolation = "linear";
    bool amiga = false;
    int separation = -1;  // -1: the library's own default
    int mute = 0;         // 1-based; 0 = none
};

int RenderXmp(const char* path, double seconds, const Options& o)
{
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, path) != 0 || xmp_start_player(ctx, kRate, 0) != 0) {
        std::fprintf(stderr, "libxmp cannot play %s\n", path);
        return 1;
    }
    const int interp = o.interpolation == "spline" ? XMP_INTERP_SPLINE
                       : o.interpolation == "nearest" ? XMP_INTERP_NEAREST
                                                      : XMP_INTERP_LINEAR;
    xmp_set_player(ctx, XMP_PLAYER_INTERP, interp);
    if (o.amiga)
        xmp_set_player(ctx, XMP_PLAYER_FLAGS, XMP_FLAGS_A500);
    if (o.separation >= 0)
        xmp_set_player(ctx, XMP_PLAYER_MIX, o.separation);
    if (o.mute > 0)
        xmp_channel_mute(ctx, o.mute - 1, 1);
    std::vector<std::uint8_t> buffer(kBufferBytes);
    const long buffers = long(seconds * 10);
    for (long i = 0; i < buffers; ++i) {
        if (xmp_play_buffer(ctx, buffer.data(), kBufferBytes, 0) != 0)
            break;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return 0;
}

#if ZORBU_HAVE_MIKMOD
int RenderMikmod(const char* path, double seconds, const Options& o)
{
    if (o.amiga || o.interpolation == "spline") {
        std::fprintf(stderr, "libmikmod has no such mixer\n");
        return 2;
    }
    MikMod_RegisterDriver(&drv_nos);
    MikMod_RegisterAllLoaders();
    md_mixfreq = kRate;
    md_mode = DMODE_16BITS | DMODE_STEREO | DMODE_SOFT_MUSIC | (o.interpolation == "nearest" ? 0 : DMODE_INTERP);
    if (o.separation >= 0)
        md_pansep = static_cast<UBYTE>(o.separation * 128 / 100);
    if (MikMod_Init("") != 0) {
        std::fprintf(stderr, "libmikmod: %s\n", MikMod_strerror(MikMod_errno));
        return 1;
    }
    MODULE* module = Player_Load(path, 64, 0);
    if (!module) {
        std::fprintf(stderr, "libmikmod cannot play %s\n", path);
        MikMod_Exit();
        return 1;
    }
    module->loop = 1;
    module->wrap = 1;
    Player_Start(module);
    if (o.mute > 0)
        Player_Mute(o.mute - 1);
    std::vector<SBYTE> buffer(kBufferBytes);
    const long buffers = long(seconds * 10);
    for (long i = 0; i < buffers; ++i)
        VC_WriteBytes(buffer.data(), kBufferBytes);
    Player_Stop();
    Player_Free(module);
    MikMod_Exit();
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: other_render libxmp|libmikmod FILE SECONDS [linear|spline|nearest] [amiga] "
                             "[separation P] [mute C]\n");
        return 2;
    }
    Options o;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "amiga")
            o.amiga = true;
        else if (a == "separation" && i + 1 < argc)
            o.separation = std::atoi(argv[++i]);
        else if (a == "mute" && i + 1 < argc)
            o.mute = std::atoi(argv[++i]);
        else
            o.interpolation = a;
    }
    const double seconds = std::atof(argv[3]);
    if (std::strcmp(argv[1], "libxmp") == 0)
        return RenderXmp(argv[2], seconds, o);
#if ZORBU_HAVE_MIKMOD
    if (std::strcmp(argv[1], "libmikmod") == 0)
        return RenderMikmod(argv[2], seconds, o);
#endif
    std::fprintf(stderr, "other_render: no library %s\n", argv[1]);
    return 2;
}
