#pragma once
// Path syntax: the one place that takes paths apart and puts them together. Each system says only which
// characters separate components and whether paths have drive and share roots; the rest is shared.
#include <functional>
#include <string>
#include <string_view>

struct PathSyntax {
  std::string_view separators;  // every character that ends a component
  char joiner;                  // the separator put in by JoinPath
  // Windows: "C:" and "\\server\share" roots, and a last component read without its trailing dots and
  // blanks ("SAVE1.GAM. " opens SAVE1.GAM).
  bool windows;
};
inline constexpr PathSyntax kPosixPaths{"/", '/', false};
inline constexpr PathSyntax kWindowsPaths{"\\/", '/', true};

// The syntax of the system the program is built for.
const PathSyntax& SystemPathSyntax();

bool IsPathSeparator(char c, const PathSyntax& syntax = SystemPathSyntax());
// The root part of a path: "/", "C:", "C:\", "\\server\share\", "" for a relative path.
size_t PathRootLength(std::string_view path, const PathSyntax& syntax = SystemPathSyntax());
// True when the name says where it is (a separator or a root), not just a name in the current directory.
bool HasDirectoryPart(std::string_view path, const PathSyntax& syntax = SystemPathSyntax());
// The last component, as the system reads it ("" after a trailing separator).
std::string BaseName(std::string_view path, const PathSyntax& syntax = SystemPathSyntax());
// The directory part of a path ("." for a bare name; a root stays itself), for FileSystem::SyncDirectory.
std::string DirectoryOf(std::string_view path, const PathSyntax& syntax = SystemPathSyntax());
// `directory` and `name` as one path; a bare name for the current directory ("" or ".").
std::string JoinPath(std::string_view directory, std::string_view name,
                     const PathSyntax& syntax = SystemPathSyntax());

// The entry of a directory that a name leads to without regard to letter case: its name on disk, the
// exact one when it exists. False when there is none. Supplied by each system.
using EntryLookup =
    std::function<bool(const std::string& directory, const std::string& name, std::string& found)>;
bool FindEntryNoCase(const std::string& directory, const std::string& name, std::string& found);

// The walk of the letter-case-blind lookup: each component of `path` (below its root) replaced by the entry
// `lookup` finds for it, the root, "." and ".." steps and the separators kept as typed. `path` itself when a
// component leads nowhere.
std::string ResolvePathWith(const std::string& path, const PathSyntax& syntax, const EntryLookup& lookup);

// The path on disk that matches `path` without regard to letter case, component by component (an exact
// match wins). Returns `path` itself when nothing matches.
std::string ResolvePathNoCase(const std::string& path);

// `directory` joined with `name`, found without regard to letter case.
std::string FindInDirectoryNoCase(const std::string& directory, const std::string& name);
