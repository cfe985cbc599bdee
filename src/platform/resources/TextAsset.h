#pragma once
#include "platform/resources/Asset.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The text of a ".xml", ".txt" or ".json" resource, as bytes (UTF-8).
class TextAsset : public Asset {
public:
    // Bytes of one text file; a larger one is refused unread.
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

    const std::string& text() const { return text_; }

    static std::vector<std::string> fileExtensions();
    static std::shared_ptr<TextAsset> loadFile(const std::filesystem::path& file, const std::string& resourcePath);

private:
    std::string text_;
};

} // namespace engine
