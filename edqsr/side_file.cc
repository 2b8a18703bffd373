/*
 * Puts a new file in place under a name that must be free. The content goes to a draft, which is
 * flushed and closed before the rename, so a partly filled file does not show up under the final
 * name. A separate helper copies bytes between two open files.
 */
#include "edqsr/side_file.h"

#include <algorithm>
#include <cerrno>
#include <vector>

std::string Occupant(const FileIdentity& id) {
  if (id.link) return "a link";
  if (id.directory) return "a folder";
  if (!id.regular) return "not a plain file";
  if (id.links > 1) return "a second name of another file";
  return "a file this program did not write";
}

int WriteSideFile(FileSystem& fs, const std::string& draft, const std::string& final, uint32_t permissions,
                  const std::function<void(GameFile&)>& fill) {
  FileIdentity there;
  if (fs.IdentifyName(final, there) == 0 || fs.IdentifyName(draft, there) == 0) return -EEXIST;
  bool created = false, renamed = false;
  try {
    GameFile file(fs, draft, FileSystem::Mode::kCreateNew);
    created = true;
    fill(file);
    if (permissions != 0) file.SetPermissions(permissions);
    file.Sync();
    file.Close();
    int r = fs.Rename(draft, final);
    // The name can become taken between the first look and the rename; the draft is then dropped.
    if (r == -EEXIST) {
      fs.Remove(draft);
      return -EEXIST;
    }
    if (r < 0) throw FileError(final, ErrorText(-r));
    renamed = true;
    // The flag is already set here, so a failed directory flush removes the final name, not the
    // draft.
    if (int s = fs.SyncDirectory(DirectoryOf(final)); s < 0)
      throw FileError(DirectoryOf(final), ErrorText(-s));
  } catch (const FileError&) {
    // Only a name this call created: the draft, or the name it renamed the draft to.
    if (created) fs.Remove(renamed ? final : draft);
    throw;
  }
  return 0;
}

void CopyBytes(GameFile& from, GameFile& to, int64_t size) {
  std::vector<uint8_t> chunk(1 << 16);
  for (int64_t at = 0; at < size;) {
    // The last piece may be shorter: 150000 bytes go as 65536, 65536 and 18928.
    const size_t n = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(chunk.size())));
    from.ReadAt(at, chunk.data(), n);
    to.WriteAt(at, chunk.data(), n);
    at += static_cast<int64_t>(n);
  }
}
