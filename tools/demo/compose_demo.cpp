// Writes the bundled demo song. The same bytes on every run and machine:
//   zorbu-compose-demo res/demo/zorbu-demo.mod
#include <cstdio>

#include "demo_song.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.mod\n", argc > 0 ? argv[0] : "zorbu-compose-demo");
        return 2;
    }
    if (!demo::ComposeDemoSong().WriteTo(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
