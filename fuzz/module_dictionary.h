// The fuzzer's dictionary for module files: the header bytes that decide how a file is read,
// taken from the loader's own tables so that a signature added there reaches the fuzzer too.
// libFuzzer splices these into inputs, which finds the headers at once rather than by chance.
#pragma once

#include <string>

// The dictionary's text in libFuzzer's format, one quoted entry a line.
std::string ModuleDictionary();
