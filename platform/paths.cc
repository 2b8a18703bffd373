/*
 * Takes paths apart by position: the root is measured first, and the other functions treat what
 * lies below it as components divided by runs of separators. The letter-case-blind lookup walks
 * those components from left to right, asking for each one in the directory found so far. The
 * syntax is passed in, so Windows rules can be applied on any system.
 */
#include "platform/paths.h"

#include "platform/ascii.h"

namespace {

size_t SkipSeparators(std::string_view path, size_t at, const PathSyntax& syntax) {
  while (at < path.size() && IsPathSeparator(path[at], syntax)) ++at;
  return at;
}

size_t ComponentEnd(std::string_view path, size_t at, const PathSyntax& syntax) {
  const size_t end = path.find_first_of(syntax.separators, at);
  return end == std::string_view::npos ? path.size() : end;
}

}  // namespace

bool IsPathSeparator(char c, const PathSyntax& syntax) {
  return syntax.separators.find(c) != std::string_view::npos;
}

size_t PathRootLength(std::string_view path, const PathSyntax& syntax) {
  if (syntax.windows) {
    // "\\server\share\" (and "\\?\C:\", whose server is "?" and share the drive).
    if (path.size() >= 2 && IsPathSeparator(path[0], syntax) && IsPathSeparator(path[1], syntax)) {
      // For "\\server\share\x" the server ends at 8, the share at 14, and the root is 15 long, its
      // last separator included.
      size_t at = ComponentEnd(path, 2, syntax);
      at = ComponentEnd(path, SkipSeparators(path, at, syntax), syntax);
      return SkipSeparators(path, at, syntax);
    }
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return SkipSeparators(path, 2, syntax);
  }
  return SkipSeparators(path, 0, syntax);
}

bool HasDirectoryPart(std::string_view path, const PathSyntax& syntax) {
  return PathRootLength(path, syntax) > 0 || path.find_first_of(syntax.separators) != std::string_view::npos;
}

std::string BaseName(std::string_view path, const PathSyntax& syntax) {
  const size_t root = PathRootLength(path, syntax);
  size_t at = path.find_last_of(syntax.separators);
  // A separator inside the root does not count: "C:\" gives "", and "C:A.GAM", which has none,
  // starts after the drive at 2.
  at = at == std::string_view::npos || at < root ? root : at + 1;
  std::string name(path.substr(at));
  // A name of dots alone, such as "..", is a step and keeps them.
  if (syntax.windows && name.find_first_not_of('.') != std::string::npos) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  }
  return name;
}

std::string DirectoryOf(std::string_view path, const PathSyntax& syntax) {
  const size_t root = PathRootLength(path, syntax);
  size_t at = path.find_last_of(syntax.separators);
  // Here the last component lies directly below the root, or there is no separator at all: "/a"
  // gives "/", "a" gives ".".
  if (at == std::string_view::npos || at < root) return root > 0 ? std::string(path.substr(0, root)) : ".";
  // The separators before the last component go, down to the root.
  while (at > root && IsPathSeparator(path[at - 1], syntax)) --at;
  return std::string(path.substr(0, at > root ? at : root));
}

std::string JoinPath(std::string_view directory, std::string_view name, const PathSyntax& syntax) {
  if (directory.empty() || directory == ".") return std::string(name);
  std::string joined(directory);
  // "C:" is the drive's current directory: a name follows it directly.
  const bool bareDrive = syntax.windows && directory.size() == 2 && directory[1] == ':';
  if (!IsPathSeparator(joined.back(), syntax) && !bareDrive) joined += syntax.joiner;
  joined += name;
  return joined;
}

std::string ResolvePathWith(const std::string& path, const PathSyntax& syntax, const EntryLookup& lookup) {
  size_t pos = PathRootLength(path, syntax);
  std::string resolved = path.substr(0, pos);
  while (pos < path.size()) {
    const size_t end = ComponentEnd(path, pos, syntax);
    const std::string component = path.substr(pos, end - pos);
    std::string actual = component;
    // The lookup gets the prefix already corrected, so "saves/a.gam" with SAVES on disk looks for
    // a.gam in "SAVES/". A failure returns the path wholly as typed, never half corrected.
    if (component != "." && component != ".." &&
        !lookup(resolved.empty() ? "." : resolved, component, actual))
      return path;
    resolved += actual;
    pos = SkipSeparators(path, end, syntax);
    // Copies the run of separators unchanged, so "a//b" keeps both and a trailing one survives.
    resolved.append(path, end, pos - end);
  }
  return resolved;
}

std::string ResolvePathNoCase(const std::string& path) {
  return ResolvePathWith(path, SystemPathSyntax(), FindEntryNoCase);
}

std::string FindInDirectoryNoCase(const std::string& directory, const std::string& name) {
  // Starts as the typed name, which "." and ".." keep; the lookup's result is not checked.
  std::string actual = name;
  // "." and ".." are the directories themselves, never an entry of another name.
  if (name != "." && name != "..") FindEntryNoCase(directory.empty() ? "." : directory, name, actual);
  return JoinPath(directory, actual);
}
