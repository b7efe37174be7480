// The yardstick for zorbu-cli's start-up: a plain C++ program that reads a file whole and prints
// its size, so that what it costs is the process, the C++ runtime and the read, nothing more.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: read_whole_file FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 3;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::cout << argv[1] << ": " << bytes.size() << " bytes\n";
    return 0;
}
