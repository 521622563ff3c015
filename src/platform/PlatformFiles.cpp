/*
 * Asks the operating system where a path really leads and whether a regular file is there. The
 * Windows build opens a handle and queries that, while other builds call realpath and stat.
 * Failures come back as an invalid File or false, so a caller cannot tell a missing file from an
 * inaccessible one.
 */
#include "PlatformFiles.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <climits>
 #include <cstdlib>
 #include <sys/stat.h>
#endif

namespace skerrow::platform
{

#if JUCE_WINDOWS

namespace
{
    // Access 0 asks for metadata only, and full sharing avoids conflicts with programs that have
    // the file open. The caller must close the handle.
    HANDLE openForQuery (const juce::File& file)
    {
        // Backup semantics let the handle open folders too; the handle follows links.
        return CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
}

juce::File realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

    auto handle = openForQuery (file);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    WCHAR path[32768] {};
    const auto length = GetFinalPathNameByHandleW (handle, path, 32767, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle (handle);

    // Zero means failure; a length beyond the buffer is the size needed, with no usable path
    // written.
    if (length == 0 || length >= 32767)
        return {};

    juce::String text (path);

    // \\?\UNC\server\share becomes \\server\share, and \\?\C:\a becomes C:\a. The UNC form is
    // tested first because the shorter prefix matches it too.
    if (text.startsWith ("\\\\?\\UNC\\"))
        text = "\\\\" + text.substring (8);
    else if (text.startsWith ("\\\\?\\"))
        text = text.substring (4);

    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    auto handle = openForQuery (file);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    BY_HANDLE_FILE_INFORMATION info {};
    // The attributes are read only after the query has filled them in.
    const bool regular = GetFileType (handle) == FILE_TYPE_DISK
                      && GetFileInformationByHandle (handle, &info) != 0
                      && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle (handle);
    return regular;
}

#else

juce::File realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

    char resolved[PATH_MAX + 1] {};

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (resolved));
}

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    struct stat info {};
    // stat follows links, where lstat would describe the link itself.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

#endif

} // namespace skerrow::platform
