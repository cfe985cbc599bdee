#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

struct evp_md_ctx_st;

namespace engine {

// MD5 digests, fed in pieces or taken of a whole byte run or file. MD5 is
// for checking that a file arrived whole, not for anything secret.
class Md5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(const void* data, std::size_t size);
    // The digest of everything fed since construction or the last finish();
    // the digest then starts again from nothing. Nothing (after an error in
    // the log) when the crypto library could not compute it.
    std::optional<Digest> finish();

    static std::optional<Digest> of(std::string_view bytes);
    // The digest of a regular file's bytes, read in pieces; nothing when
    // `file` is not a regular file, cannot be read, or digesting failed.
    static std::optional<Digest> ofFile(const std::filesystem::path& file);

private:
    void restart();

    evp_md_ctx_st* context_ = nullptr;
    bool failed_ = false;
};

} // namespace engine
