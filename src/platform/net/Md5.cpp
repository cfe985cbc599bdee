/*
 * Computes MD5 digests through a single reusable OpenSSL context. A failed call sets a sticky flag
 * that makes later updates do nothing until finish() reports it and starts afresh. The two static
 * helpers run the same update and finish sequence over a local object.
 */
#include "platform/net/Md5.h"

#include "platform/core/Log.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

namespace engine {

Md5::Md5() : context_(EVP_MD_CTX_new())
{
    restart();
}

Md5::~Md5()
{
    EVP_MD_CTX_free(context_);
}

void Md5::restart()
{
    // Initialising again reuses the allocated context, and a null context counts as failure before
    // OpenSSL is touched.
    failed_ = !context_ || EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1;
    if (failed_)
        Log::error("MD5 is not available from the crypto library");
}

void Md5::update(const void* data, std::size_t size)
{
    if (failed_ || size == 0)
        return;
    failed_ = EVP_DigestUpdate(context_, data, size) != 1;
    if (failed_)
        Log::error("MD5 digest could not be computed");
}

std::optional<Md5::Digest> Md5::finish()
{
    Digest digest{};
    unsigned int length = 0;
    const bool ok = !failed_ && EVP_DigestFinal_ex(context_, digest.data(), &length) == 1 && length == digest.size();
    // A failure in an earlier call has already been logged, so only a new one is logged here.
    if (!ok && !failed_)
        Log::error("MD5 digest could not be computed");
    // This resets failed_, so the outcome had to be kept in ok first.
    restart();
    if (!ok)
        return std::nullopt;
    return digest;
}

std::optional<Md5::Digest> Md5::of(std::string_view bytes)
{
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    return md5.finish();
}

std::optional<Md5::Digest> Md5::ofFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // The error code overload turns a failed status query into false instead of an exception.
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    Md5 md5;
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and sets the fail bit, yet its bytes count: 100 KiB
        // arrives as 65536 and then 36864 bytes.
        const std::streamsize got = in.gcount();
        if (got > 0)
            md5.update(buffer.data(), static_cast<std::size_t>(got));
    }
    // Reaching the end sets eof and fail but not bad, so bad means a real read error.
    if (in.bad())
        return std::nullopt;
    return md5.finish();
}

} // namespace engine
