#include <system_error>

#include "platform/files.h"
#include "platform/files_posix.h"

FileSystem& SystemFileSystem() { return PosixFileSystem(); }

// The C library's words for each error.
std::string ErrorText(int errnoValue) { return std::generic_category().message(errnoValue); }
