/*
 * Path checks, stream opening and whole-file text writing. The two exists checks report
 * file-system errors as false, while createDir and WriteFileByStr let exceptions out.
 */
#include "framework/util/FileUtils.h"

#include "platform/core/Log.h"

#include <filesystem>

namespace qvo {

FileUtils::FileStream::FileStream(const std::string& path)
{
    // The buffer must be given before the file is opened to take effect.
    rdbuf()->pubsetbuf(buffer_, sizeof buffer_);
    open(path, std::ios::in | std::ios::binary);
}

std::unique_ptr<FileUtils::FileStream> FileUtils::getFileStream(const std::string& path)
{
    if (!fileExists(path))
        return nullptr;
    auto stream = std::make_unique<FileStream>(path);
    if (!stream->is_open())
        return nullptr;
    return stream;
}

BinaryWriter FileUtils::CreateFileWithBinary(const std::string& path)
{
    return BinaryWriter(path);
}

bool FileUtils::fileExists(const std::string& path)
{
    if (path.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        return false;
    // Passing an error_code selects the overload that reports errors without throwing, so a path
    // that cannot be examined simply counts as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool FileUtils::dirExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

void FileUtils::createDir(const std::string& path)
{
    std::filesystem::create_directories(path);
}

void FileUtils::WriteFileByStr(const std::string& file_path, const std::string& file_name, const std::string& str_data)
{
    if (!dirExists(file_path))
        createDir(file_path);
    const std::string file = file_path + "//" + file_name;
    // Asked before the open, which would itself create the file.
    const bool existed = fileExists(file);
    std::ofstream out;
    // Enabled before the open so that a failed open throws as well.
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(file, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!existed)
        engine::Log::info("文件创建成功!");
    out << str_data << '\n';
    // Closing flushes the buffered text, so a late write error throws here instead of being lost
    // in the destructor.
    out.close();
}

} // namespace qvo
