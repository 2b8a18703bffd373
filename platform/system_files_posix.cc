#include "platform/files.h"
#include "platform/files_posix.h"

FileSystem& SystemFileSystem() { return PosixFileSystem(); }
