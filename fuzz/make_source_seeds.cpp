// Writes the seed corpus of the module-source fuzzer into the folder given: a small module from
// our own builder packed every way the reader knows, inside archives, crunched and encrypted.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "module_builder.h"
#include "power_cruncher.h"

// Exits with 2 for a wrong argument count, 1 at the first seed that fails and 0 at the end of the
// list. The folder must already exist, since opening a stream does not create one.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    using packbuild::Packing;
    modbuild::ModuleBuilder m(4);
    const auto s = static_cast<std::uint8_t>(m.AddSample(modbuild::Sample::Square("s", 256, 16)));
    m.SetCell(0, 0, 0, modbuild::Note(428, s));
    m.SetCell(1, 0, 0, modbuild::Note(214, s));
    const std::vector<std::uint8_t> song = m.SetOrders({0, 1}).Bytes();
    // Held apart because it serves as a seed by itself and again inside archives, where the reader
    // has two layers to undo.
    const std::vector<std::uint8_t> crunched = packbuild::PowerCrunch(song);
    // The shared member list mixes a plain module, a directory entry without bytes and a crunched
    // module under that directory.
    const std::vector<packbuild::Member> members{{"a.mod", song}, {"dir/", {}}, {"dir/b.pp", crunched}};
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds{
        {"crunched.pp", crunched},
        {"song.zip", packbuild::Archive(Packing::zip, members)},
        {"song.7z", packbuild::Archive(Packing::sevenZip, members)},
        {"song.tar.xz", packbuild::Archive(Packing::tarXz, members)},
        {"song.tar.zst", packbuild::Archive(Packing::tarZstd, members)},
        {"song.mod.gz", packbuild::Archive(Packing::gzip, {{"a.mod", song}})},
        {"song.mod.bz2", packbuild::Archive(Packing::bzip2, {{"a.mod", crunched}})},
        {"locked.zip", packbuild::Archive(Packing::zip, members, "password")},
        {"nested.zip", packbuild::Archive(Packing::zip, {{"in.tar.gz", packbuild::Archive(Packing::tarGz, members)},
                                                         {"../../up.mod", song}})},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open stays failed through the write, so this one test covers
        // both.
        if (!out)
            return 1;
    }
    return 0;
}
