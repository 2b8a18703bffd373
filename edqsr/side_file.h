#pragma once
// Writing the files beside a saved game (the journal, the backups) so that none can be turned against the
// save or another file: each is written under a fresh name that must not exist (a link is never followed),
// flushed, and renamed to its own name, which must not exist either.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

// What a name that is in the way is, in words ("a link", "a folder", ...), from its IdentifyName.
std::string Occupant(const FileIdentity& id);

// Creates `draft`, lets `fill` write it, flushes it, gives it the permission bits (when not 0), renames it
// to `final` and flushes the directory. Returns 0, or -EEXIST when `draft` or `final` is taken (nothing is
// created or changed then). Throws FileError for any other failure, having removed what it created.
int WriteSideFile(FileSystem& fs, const std::string& draft, const std::string& final, uint32_t permissions,
                  const std::function<void(GameFile&)>& fill);

// The first `size` bytes of `from` written to `to` at the same places, a piece at a time.
void CopyBytes(GameFile& from, GameFile& to, int64_t size);
