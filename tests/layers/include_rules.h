// What the layers test reads of a source tree: its libraries, the project headers each
// file includes, and the two include rules (a file includes only what its library links;
// the game state includes nothing that draws). The rules take the tree as an argument so
// that a small tree of the test's own can show each fault they must find.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers {

struct Library {
  std::string folder;                // its CMakeLists' folder, from the source tree's root
  std::vector<std::string> sources;  // paths from the source tree's root
  std::set<std::string> links;       // what it links itself
};
using Libraries = std::map<std::string, Library>;

struct SourceTree {
  std::filesystem::path root;
  Libraries libraries;
};

// One include that breaks a rule: the file that has the line and the header it reaches.
struct IncludeFault {
  std::string file;
  std::string header;
  std::string why;  // the whole story, for the failure message
};

// The libraries written by tests/layers/CMakeLists.txt (name, folder, sources, links, a
// line each); sources under root are made relative to it.
Libraries ReadLayers(const std::filesystem::path& layers_file, const std::filesystem::path& root);

// Every library the given one reaches through its links.
std::set<std::string> Reached(const Libraries& libraries, const std::string& from);

// The library a file belongs to; "" for none.
std::string OwnerOf(const Libraries& libraries, const std::filesystem::path& file);

// The project files a file includes, in either form, as the compiler finds them: a quoted
// name beside the including file first, then under the root (every library's include
// folder); a name in angle brackets under the root alone. Names found nowhere in the tree
// are the system's and left out. Paths from the root.
std::vector<std::string> ProjectIncludes(const SourceTree& tree, const std::string& file);

// Every file the build compiles or includes: the libraries' sources and every file of the
// code folders, with everything they include, followed to the end. Paths from the root.
std::vector<std::string> BuildFiles(const SourceTree& tree);

// Includes of a header of a library the including file's library does not link.
std::vector<IncludeFault> LinkFaults(const SourceTree& tree);

// Headers that draw reached from the game state (the game_data library): directly, or
// through the files it includes but Vexal's own headers (whose includes are Vexal's).
std::vector<IncludeFault> GameStateDrawingFaults(const SourceTree& tree);

}  // namespace layers
