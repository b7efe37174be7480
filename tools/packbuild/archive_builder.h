// Builds archives and compressed files in memory through libarchive, for tests and fuzz seeds.
//
//   std::vector<std::uint8_t> zip = packbuild::Archive(packbuild::Packing::zip, {{"a/song.mod", bytes}});
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace packbuild {

struct Member {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

enum class Packing {
    zip,
    sevenZip,
    tarXz,
    tarGz,
    tarZstd,
    gzip,  // a single compressed file: the first member only, its name unwritten
    bzip2,
    xz,
};

// passphrase: the members are encrypted with it (zip only).
inline std::vector<std::uint8_t> Archive(Packing packing, const std::vector<Member>& members,
                                         const std::string& passphrase = {})
{
    archive* a = archive_write_new();
    const auto check = [a](int result) {
        if (result < ARCHIVE_WARN) {
            const std::string why = archive_error_string(a) ? archive_error_string(a) : "failed";
            archive_write_free(a);
            throw std::runtime_error("packbuild: " + why);
        }
    };
    bool single = false;
    switch (packing) {
    case Packing::zip:
        check(archive_write_set_format_zip(a));
        break;
    case Packing::sevenZip:
        check(archive_write_set_format_7zip(a));
        break;
    case Packing::tarXz:
        check(archive_write_set_format_pax_restricted(a));
        check(archive_write_add_filter_xz(a));
        break;
    case Packing::tarGz:
        check(archive_write_set_format_pax_restricted(a));
        check(archive_write_add_filter_gzip(a));
        break;
    case Packing::tarZstd:
        check(archive_write_set_format_pax_restricted(a));
        check(archive_write_add_filter_zstd(a));
        break;
    case Packing::gzip:
    case Packing::bzip2:
    case Packing::xz:
        single = true;
        check(archive_write_set_format_raw(a));
        check(packing == Packing::gzip    ? archive_write_add_filter_gzip(a)
              : packing == Packing::bzip2 ? archive_write_add_filter_bzip2(a)
                                          : archive_write_add_filter_xz(a));
        break;
    }
    if (!passphrase.empty()) {
        check(archive_write_set_options(a, "zip:encryption=zipcrypt"));
        check(archive_write_set_passphrase(a, passphrase.c_str()));
    }
    // No padding of the last block, which the tools of today write none of either.
    check(archive_write_set_bytes_in_last_block(a, 1));
    std::vector<std::uint8_t> out;
    check(archive_write_open(
        a, &out, nullptr,
        [](archive*, void* data, const void* buffer, std::size_t size) -> la_ssize_t {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(data);
            const auto* from = static_cast<const std::uint8_t*>(buffer);
            bytes->insert(bytes->end(), from, from + size);
            return static_cast<la_ssize_t>(size);
        },
        nullptr));
    for (const Member& m : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, m.name.c_str());
        archive_entry_set_size(entry, static_cast<la_int64_t>(m.bytes.size()));
        archive_entry_set_filetype(entry, m.name.ends_with('/') ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        check(archive_write_header(a, entry));
        if (!m.bytes.empty())
            archive_write_data(a, m.bytes.data(), m.bytes.size());
        archive_entry_free(entry);
        if (single)
            break;
    }
    check(archive_write_close(a));
    archive_write_free(a);
    return out;
}

}  // namespace packbuild
