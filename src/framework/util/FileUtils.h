#pragma once
#include "framework/util/BinaryWriter.h"

#include <fstream>
#include <memory>
#include <string>

namespace qvo {

// Thin file-system helpers. All paths are full paths given by the caller.
class FileUtils {
public:
    // A read-only file stream with a 4096-byte buffer.
    class FileStream : public std::ifstream {
    public:
        explicit FileStream(const std::string& path);

    private:
        char buffer_[4096];
    };

    // Opens an existing file for reading (other readers allowed); none when
    // no file exists at `path` or it cannot be opened. Never creates it.
    static std::unique_ptr<FileStream> getFileStream(const std::string& path);

    // A binary writer for `path`. The file is replaced as a whole, with no
    // old bytes left behind, when the caller closes the writer; see
    // BinaryWriter.
    static BinaryWriter CreateFileWithBinary(const std::string& path);

    // Whether a regular file exists at `path`; false for an empty or blank path.
    static bool fileExists(const std::string& path);
    static bool dirExists(const std::string& path);
    // Creates the directory and any missing parents; throws
    // std::filesystem::filesystem_error when it cannot.
    static void createDir(const std::string& path);

    // Writes `str_data` and a line terminator as the UTF-8 text file
    // file_path + "//" + file_name, creating the folder when needed and
    // replacing an old file. Logs "文件创建成功!" when the file is new.
    // Throws std::ios_base::failure when the file cannot be written.
    static void WriteFileByStr(const std::string& file_path, const std::string& file_name, const std::string& str_data);
};

} // namespace qvo
