/*
 * Loads a whole text file into memory as unparsed bytes. When the read fails, the reason is logged
 * and no asset is returned.
 */
#include "platform/resources/TextAsset.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

namespace engine {

std::vector<std::string> TextAsset::fileExtensions()
{
    return {".xml", ".txt", ".json", ".bytes"};
}

std::shared_ptr<TextAsset> TextAsset::loadFile(const std::filesystem::path& file, const std::string&)
{
    auto asset = std::make_shared<TextAsset>();
    std::string error;
    if (AtomicFile::read(file, asset->text_, error, maxFileBytes) != AtomicFile::ReadStatus::Read) {
        // A failed read without a message is reported as a file that is gone.
        Log::error(file.string() + ": cannot be read (" + (error.empty() ? std::string("it is gone") : error) + ")");
        return nullptr;
    }
    return asset;
}

} // namespace engine
