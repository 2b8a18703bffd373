#pragma once
// The POSIX file system underneath SystemFileSystem: the system's own on POSIX, and in the web build the
// in-memory one that the page's folder is copied into.
#include "platform/files.h"

FileSystem& PosixFileSystem();
