// The game program's libraries stay a stack: the platform stand-in at the bottom, Vexal
// (one library of module folders, which call one another both ways) and the music
// synthesiser on it, the game's libraries on top. No library links another round to
// itself, every file of platform/, vexal/, music/ and game/ includes only headers of its
// own library or of one it links (a header of a library above it would tie the two
// together again), the lower layers link nothing above them, and the game state draws
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/layers/include_rules.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using layers::IncludeFault;
using layers::Libraries;
using layers::SourceTree;

SourceTree TheTree() { return {NL_SOURCE_DIR, layers::ReadLayers(NL_LAYERS_FILE, NL_SOURCE_DIR)}; }

std::string Story(const std::vector<IncludeFault>& faults) {
  std::string text;
  for (const IncludeFault& f : faults) text += f.why + "\n";
  return text;
}

TEST(Layers, NoLibraryLinksRoundToItself) {
  const Libraries libraries = TheTree().libraries;
  for (const char* name : {"nl_platform", "vexal", "music", "game_data", "game_entry"}) {
    ASSERT_TRUE(libraries.contains(name)) << name << " is not in " << NL_LAYERS_FILE;
  }
  for (const auto& [name, l] : libraries) {
    EXPECT_FALSE(layers::Reached(libraries, name).contains(name)) << name << " reaches itself through its links";
  }
}

// The platform stand-in links none of the program's libraries; Vexal and the music
// synthesiser link the stand-in alone, not each other nor anything of the game.
TEST(Layers, TheLowerLayersLinkNothingAboveThem) {
  const Libraries libraries = TheTree().libraries;
  const std::map<std::string, std::set<std::string>> below = {
      {"nl_platform", {}}, {"vexal", {"nl_platform"}}, {"music", {"nl_platform"}}};
  for (const auto& [name, allowed] : below) {
    for (const std::string& reached : layers::Reached(libraries, name)) {
      EXPECT_TRUE(!libraries.contains(reached) || allowed.contains(reached)) << name << " links " << reached;
    }
  }
}

TEST(Layers, EveryFileIncludesOnlyWhatItsLibraryLinks) {
  const SourceTree tree = TheTree();
  ASSERT_TRUE(tree.libraries.contains("game_data")) << NL_LAYERS_FILE << " names no libraries";
  const std::vector<IncludeFault> faults = layers::LinkFaults(tree);
  EXPECT_TRUE(faults.empty()) << Story(faults);
}

// The rules of the game state are tested without a screen because they never draw: the
// drawing of the state belongs to the windows of game/text and the modes' screens.
TEST(Layers, TheGameStateDrawsNothing) {
  const SourceTree tree = TheTree();
  ASSERT_TRUE(tree.libraries.contains("game_data")) << NL_LAYERS_FILE << " names no libraries";
  const std::vector<IncludeFault> faults = layers::GameStateDrawingFaults(tree);
  EXPECT_TRUE(faults.empty()) << Story(faults);
}

// A small tree of the build's shape, clean as it stands: Vexal's window file, the game's
// frame and its state, each including what it may in both forms.
const std::map<std::string, std::string> kCleanTree = {
    {"platform/fs/fs.cpp", "#include \"platform/fs/fs.h\"\n"},
    {"platform/fs/fs.h", ""},
    {"platform/sys/stat.h", ""},
    {"vexal/app/window/window_mode.cpp",
     "#include \"vexal/app/window/window_mode.h\"\n#include <string>\n#include <sys/stat.h>\n"
     "#include <platform/fs/fs.h>\n#include \"vexal/graphics/drawing/draw_calls.h\"\n"},
    {"vexal/app/window/window_mode.h", ""},
    {"vexal/app/log/log_file.h", ""},
    {"vexal/graphics/graphs/graph_load.h", "#include \"vexal/graphics/screen/color_format.h\"\n"},
    {"vexal/graphics/screen/color_format.h", ""},
    {"vexal/graphics/drawing/draw_calls.h", ""},
    {"vexal/graphics/fonts/font_cache.h", ""},
    {"vexal/graphics/screen/screen_present.h", ""},
    {"vexal/ddraw/draw_graph.h", ""},
    {"vexal/raster/triangle_fill.h", ""},
    {"game/frame/frame_loop.cpp", "#include \"game/frame/frame_loop.h\"\n#include \"vexal/raster/triangle_fill.h\"\n"},
    {"game/frame/frame_loop.h", "#include <vexal/app/log/log_file.h>\n"},
    {"game/data/game_data.cpp",
     "#include \"game/data/game_data.h\"\n#include \"game/frame/frame_loop.h\"\n"
     "#include <vexal/graphics/graphs/graph_load.h>\n  #  include \"vexal/app/log/log_file.h\"\n"},
    {"game/data/game_data.h", "#include <cstdint>\n"},
    {"game/text/message_window.cpp", "#include \"game/text/message_window.h\"\n"},
    {"game/text/message_window.h", "#include \"game/data/game_data.h\"\n"},
};

Libraries CleanTreeLibraries() {
  Libraries l;
  l["nl_platform"] = {"platform", {"platform/fs/fs.cpp"}, {}};
  l["vexal"] = {"vexal", {"vexal/app/window/window_mode.cpp"}, {"nl_platform"}};
  l["game_frame"] = {"game/frame", {"game/frame/frame_loop.cpp"}, {"vexal", "nl_platform"}};
  l["game_data"] = {"game/data", {"game/data/game_data.cpp"}, {"game_frame", "vexal", "nl_platform"}};
  l["game_text"] = {"game/text", {"game/text/message_window.cpp"}, {"game_data", "game_frame", "vexal"}};
  return l;
}

using FaultPlaces = std::set<std::pair<std::string, std::string>>;  // file, header

FaultPlaces Places(const std::vector<IncludeFault>& faults) {
  FaultPlaces places;
  for (const IncludeFault& f : faults) places.insert({f.file, f.header});
  return places;
}

// Each row changes or adds files of the clean tree; both rules must report exactly the
// includes that break them, whatever the include's form and wherever the file lies.
TEST(Layers, TheRulesFindEveryForbiddenIncludeInEitherFormAndThroughIncludedFiles) {
  struct Row {
    const char* what;
    std::map<std::string, std::string> files;
    FaultPlaces link_faults;
    FaultPlaces state_faults;
  };
  const std::string vexal_file = "vexal/app/window/window_mode.cpp";
  const std::string state_file = "game/data/game_data.cpp";
  const std::vector<Row> rows = {
      {"the clean tree", {}, {}, {}},
      {"a game header in angle brackets in Vexal",
       {{vexal_file, "#include <game/frame/frame_loop.h>\n"}},
       {{vexal_file, "game/frame/frame_loop.h"}},
       {}},
      {"a game header named from the including file's folder",
       {{vexal_file, "#include \"../../../game/frame/frame_loop.h\"\n"}},
       {{vexal_file, "game/frame/frame_loop.h"}},
       {}},
      {"a game header reached through a .inc file of Vexal",
       {{vexal_file, "#include \"window_mode_parts.inc\"\n"},
        {"vexal/app/window/window_mode_parts.inc", "#include <game/frame/frame_loop.h>\n"}},
       {{"vexal/app/window/window_mode_parts.inc", "game/frame/frame_loop.h"}},
       {}},
      {"a header of no library",
       {{vexal_file, "#include \"tools/balance/fight_simulator.h\"\n"}, {"tools/balance/fight_simulator.h", ""}},
       {{vexal_file, "tools/balance/fight_simulator.h"}},
       {}},
      {"the game state includes a font cache",
       {{state_file, "#include \"vexal/graphics/fonts/font_cache.h\"\n"}},
       {},
       {{state_file, "vexal/graphics/fonts/font_cache.h"}}},
      {"the game state includes the graph blitter",
       {{state_file, "#include <vexal/ddraw/draw_graph.h>\n"}},
       {},
       {{state_file, "vexal/ddraw/draw_graph.h"}}},
      {"the game state includes the screen's presentation",
       {{state_file, "#include \"vexal/graphics/screen/screen_present.h\"\n"}},
       {},
       {{state_file, "vexal/graphics/screen/screen_present.h"}}},
      {"the game state includes a shape",
       {{state_file, "#include <vexal/raster/triangle_fill.h>\n"}},
       {},
       {{state_file, "vexal/raster/triangle_fill.h"}}},
      {"the game state includes a drawing header through a .inc file",
       {{state_file, "#include \"game/data/tables.inc\"\n"},
        {"game/data/tables.inc", "#include \"vexal/graphics/drawing/draw_calls.h\"\n"}},
       {},
       {{"game/data/tables.inc", "vexal/graphics/drawing/draw_calls.h"}}},
      {"the game state includes a drawing header through a header of the frame",
       {{"game/frame/frame_loop.h", "#include \"vexal/graphics/drawing/draw_calls.h\"\n"}},
       {},
       {{"game/frame/frame_loop.h", "vexal/graphics/drawing/draw_calls.h"}}},
      {"the game state includes a window of the game",
       {{"game/data/game_data.h", "#include \"game/text/message_window.h\"\n"}},
       {{"game/data/game_data.h", "game/text/message_window.h"}},
       {{"game/data/game_data.h", "game/text/message_window.h"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const nltest::TempDir dir;
    std::map<std::string, std::string> files = kCleanTree;
    for (const auto& [name, text] : row.files) files[name] = text;
    for (const auto& [name, text] : files) {
      const fs::path path = fs::path(dir.path()) / name;
      fs::create_directories(path.parent_path());
      ASSERT_TRUE(nltest::WriteFileBytes(path.string(), text)) << path;
    }
    const SourceTree tree{dir.path(), CleanTreeLibraries()};
    const auto link_faults = layers::LinkFaults(tree);
    const auto state_faults = layers::GameStateDrawingFaults(tree);
    EXPECT_EQ(Places(link_faults), row.link_faults) << Story(link_faults);
    EXPECT_EQ(Places(state_faults), row.state_faults) << Story(state_faults);
  }
}

}  // namespace
