#include "edqsr/side_file.h"

#include <cerrno>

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
    if (r == -EEXIST) {
      fs.Remove(draft);
      return -EEXIST;
    }
    if (r < 0) throw FileError(final, ErrorText(-r));
    renamed = true;
    if (int s = fs.SyncDirectory(DirectoryOf(final)); s < 0)
      throw FileError(DirectoryOf(final), ErrorText(-s));
  } catch (const FileError&) {
    // Only a name this call created: the draft, or the name it renamed the draft to.
    if (created) fs.Remove(renamed ? final : draft);
    throw;
  }
  return 0;
}
