// The game on a desktop: the real nightloom on an X server of the test's own (Xvfb), bare
// or under a window manager (twm, which frames windows and knows nothing of full screen;
// openbox, which does), on the real clock, with the test as a second X client that takes
// the focus, moves and resizes the game's window, moves the pointer, clicks and closes the
// window as a player would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_log.h"
#include "tests/support/game_run.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_server.h"
// After those and GoogleTest: Xlib's macros (None, Bool, Status) would break their headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using nltest::Rgb;

// Twice the game's screen, so a full-screen picture fills the display pixel for pixel.
constexpr int kDisplayWidth = 640, kDisplayHeight = 480;
// Every wait polls for its condition; these bound them (in ms) generously for a loaded
// machine. (<chrono> does not compile with the game's execution character set.)
constexpr int64_t kStartTime = 60000;
constexpr int64_t kEventTime = 30000;

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

bool WaitUntil(const std::function<bool()>& condition, int64_t limit_ms) {
  const int64_t end = NowMs() + limit_ms;
  while (!condition()) {
    if (NowMs() > end) return false;
    usleep(20000);
  }
  return true;
}

// Log lines the tests wait for (Shift-JIS, as the log is written).
const std::string kInactiveLine = "非アクティブになりました";
const std::string kActiveLine = "アクティブになりました";
const std::string kGraphsBackLine = "グラフィックを復帰します";
const std::string kLoadFailed = "がロードできませんでした";
const std::string kShutDownLine = "ＣＯＭを終了";

// twm with the one font every X server has, placing new windows where they ask.
constexpr char kTwmSettings[] =
    "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
    "IconManagerFont \"fixed\"\nRandomPlacement\nUsePPosition \"on\"\n";

// openbox with its own defaults, whatever the user running the tests has set up.
constexpr char kOpenboxSettings[] = "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";

int g_x_error = 0;  // the last X error code the handler saw
int RecordXError(Display*, XErrorEvent* e) {
  g_x_error = e->error_code;
  return 0;
}

// An X server of the test's own, optionally with a window manager on it ("twm" or
// "openbox"), and a small window of the test's that takes the focus away from the game.
class Desktop {
 public:
  Desktop(const char* manager, const nltest::TempDir& dir) : server_(kDisplayWidth, kDisplayHeight) {
    if (server_.name().empty()) return;
    display_ = XOpenDisplay(server_.name().c_str());
    if (display_ == nullptr) return;
    XSetErrorHandler(RecordXError);
    if (manager != nullptr) {
      const std::string program = nltest::FindOnPath(manager);
      if (program.empty()) return;
      const bool twm = std::string(manager) == "twm";
      const std::string settings = dir.File(twm ? "twmrc" : "rc.xml");
      nltest::WriteFileBytes(settings, twm ? kTwmSettings : kOpenboxSettings);
      manager_ = fork();
      if (manager_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        setenv("DISPLAY", server_.name().c_str(), 1);
        setenv("LC_ALL", "C", 1);
        setenv("HOME", dir.path().c_str(), 1);
        freopen("/dev/null", "w", stderr);
        if (twm) {
          execl(program.c_str(), "twm", "-f", settings.c_str(), static_cast<char*>(nullptr));
        } else {
          execl(program.c_str(), "openbox", "--sm-disable", "--config-file", settings.c_str(),
                static_cast<char*>(nullptr));
        }
        _exit(127);
      }
      if (!WaitUntil([&] { return ManagerRuns(); }, kStartTime)) return;
    }
    MakeFocusTaker();
    ready_ = true;
  }
  ~Desktop() {
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ready() const { return ready_; }
  const std::string& name() const { return server_.name(); }
  Display* display() const { return display_; }

  // The game's own window (by its title), 0 while there is none.
  Window GameWindow() { return Find(DefaultRootWindow(display_), "NIGHTLOOM"); }

  // The window's client area in root coordinates, and whether it shows.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    bool operator==(const Geometry&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Geometry& g) {
      return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y << (g.viewable ? " shown" : " hidden");
    }
  };
  Geometry GeometryOf(Window w) {
    XSync(display_, False);
    Geometry g;
    XWindowAttributes a;
    g_x_error = 0;
    if (!XGetWindowAttributes(display_, w, &a) || g_x_error != 0) return g;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    g.viewable = a.map_state == IsViewable;
    return g;
  }

  void TakeFocus() {
    XSetInputFocus(display_, focus_taker_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  void GiveFocus(Window game) {
    XSetInputFocus(display_, game, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  // As a window manager's keyboard move or a script's would: the client asks for a place.
  void Move(Window game, int x, int y) {
    XMoveWindow(display_, game, x, y);
    XSync(display_, False);
  }
  // As a script's resize would, with a move too when `move` is set: the client asks for a
  // size (and a place).
  void Resize(Window game, int x, int y, int width, int height, bool move) {
    if (move) {
      XMoveResizeWindow(display_, game, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else {
      XResizeWindow(display_, game, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    XSync(display_, False);
  }
  // The player's mouse: the pointer to (x, y) on the display, and a click of the left
  // button where it is (real device events, as XTest makes them).
  void Pointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  void Click() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  // A click that reaches the game before a later change of focus to the test's window, but
  // that the game can act on only after it: the server waits for the test while both happen.
  void ClickBeforeTheFocusGoes() {
    XGrabServer(display_);
    Click();
    usleep(20000);
    TakeFocus();
    XUngrabServer(display_);
    XSync(display_, False);
  }
  Window FocusTaker() const { return focus_taker_; }
  // A click that the game reads only after its window was hidden.
  void ClickBeforeTheWindowGoes(Window game) {
    XGrabServer(display_);
    Click();
    XUnmapWindow(display_, game);
    XUngrabServer(display_);
    XSync(display_, False);
  }
  void Show(Window game) {
    XMapWindow(display_, game);
    XSync(display_, False);
  }
  // The window with the keyboard focus (None, PointerRoot or a window).
  Window Focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }
  // The close button: the manager's (or anyone's) delete request.
  void Close(Window game) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = game;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, game, False, NoEventMask, &e);
    XSync(display_, False);
  }
  // A real key press on the keyboard, as a player's (it goes where the focus is).
  void Key(KeySym key, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, CurrentTime);
    XSync(display_, False);
  }
  // The window's ancestor that is a child of the root: the manager's frame, or the window
  // itself on a bare server.
  Window TopLevel(Window w) {
    for (;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int n = 0;
      if (!XQueryTree(display_, w, &root, &parent, &children, &n)) return w;
      if (children != nullptr) XFree(children);
      if (parent == root || parent == 0) return w;
      w = parent;
    }
  }
  // Reports each change of place or size of `top` (the frame) or of the game's window from
  // now on, to TopLevelMoved and Resized.
  void Watch(Window top) {
    XSelectInput(display_, top, StructureNotifyMask);
    XSync(display_, False);
  }
  // Whether `w` has been given any size but width x height since the last call (Watch(w)
  // first).
  bool Resized(Window w, int width, int height) {
    return AnyChange(w, [&](const XConfigureEvent& c) { return c.width != width || c.height != height; });
  }
  // Whether `top` has been put anywhere but `rest` since the last call.
  bool TopLevelMoved(Window top, int rest_x, int rest_y) {
    return AnyChange(top, [&](const XConfigureEvent& c) { return c.x != rest_x || c.y != rest_y; });
  }
  // Whether any change of place or size of `w` since the last call is `such`; every one is
  // read.
  bool AnyChange(Window w, const std::function<bool(const XConfigureEvent&)>& such) {
    bool found = false;
    XEvent e;
    while (XCheckTypedWindowEvent(display_, w, ConfigureNotify, &e)) found = such(e.xconfigure) || found;
    return found;
  }
  // Takes the root's redirection, as a window manager does: from then on the game's own
  // requests to move its window come to this client (TakePlaceRequest) instead of the server.
  bool BecomeManager() {
    g_x_error = 0;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
    XSync(display_, False);
    return g_x_error == 0;
  }
  void StopManaging() {
    XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
    XSync(display_, False);
  }
  // The next redirected request to place a window, within `limit_ms`.
  std::optional<XConfigureRequestEvent> TakePlaceRequest(int64_t limit_ms) {
    std::optional<XConfigureRequestEvent> request;
    WaitUntil(
        [&] {
          XEvent e;
          while (!request && XPending(display_) > 0) {
            XNextEvent(display_, &e);
            if (e.type == ConfigureRequest && (e.xconfigurerequest.value_mask & (CWX | CWY)) != 0) {
              request = e.xconfigurerequest;
            } else if (e.type == MapRequest) {
              XMapWindow(display_, e.xmaprequest.window);
            }
          }
          return request.has_value();
        },
        limit_ms);
    return request;
  }
  // The whole display as 8-bit RGB, top row first.
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> rgb;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, kDisplayWidth, kDisplayHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return rgb;
    for (int y = 0; y < kDisplayHeight; ++y)
      for (int x = 0; x < kDisplayWidth; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
      }
    XDestroyImage(image);
    return rgb;
  }

 private:
  // Another client holds the root's redirection: a window manager is at work. (Asked of
  // the root's event masks: trying to take the redirection would, for a moment, keep a
  // manager just starting from taking it.)
  bool ManagerRuns() {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, DefaultRootWindow(display_), &a) &&
           (a.all_event_masks & SubstructureRedirectMask) != 0;
  }
  void MakeFocusTaker() {
    Window root = DefaultRootWindow(display_);
    focus_taker_ = XCreateSimpleWindow(display_, root, kDisplayWidth - 60, kDisplayHeight - 60, 40, 40, 0, 0, 0);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = kDisplayWidth - 60;
    hints.y = kDisplayHeight - 60;
    hints.width = hints.height = 40;
    XSetWMNormalHints(display_, focus_taker_, &hints);
    XStoreName(display_, focus_taker_, "focus taker");
    // Below every other window: a manager that lowers a full-screen window when it loses
    // the focus (openbox) keeps it over this one.
    Atom below = XInternAtom(display_, "_NET_WM_STATE_BELOW", False);
    XChangeProperty(display_, focus_taker_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&below), 1);
    // A manager still starting may drop the request to map it (openbox): it is asked again.
    const int64_t end = NowMs() + kStartTime;
    do {
      XMapWindow(display_, focus_taker_);
    } while (!WaitUntil([&] { return GeometryOf(focus_taker_).viewable; }, 1000) && NowMs() < end);
  }
  Window Find(Window w, const char* title) {
    char* name = nullptr;
    g_x_error = 0;
    if (XFetchName(display_, w, &name) && name != nullptr) {
      const bool match = std::string(name) == title;
      XFree(name);
      if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display_, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && found == 0; ++i) found = Find(children[i], title);
    if (children != nullptr) XFree(children);
    return found;
  }

  nltest::XvfbServer server_;
  Display* display_ = nullptr;
  pid_t manager_ = 0;
  Window focus_taker_ = 0;
  bool ready_ = false;
};

// The real game in a copy of the demo world, on the desktop's server and the real clock,
// every frame captured; its frames and log stay in the test's folder.
class Game {
 public:
  Game(const nltest::TempDir& dir, const std::map<int, int>& settings, const std::string& input)
      : run_(dir.File("data"), dir.path()) {
    EXPECT_TRUE(run_.CopyDemoWorld());
    EXPECT_TRUE(run_.ChangeSettings(settings));
    if (!input.empty()) {
      EXPECT_TRUE(run_.InputText(input));
    }
    std::filesystem::create_directories(run_.File("frames"));
    run_.Capture();
    run_.RealClock();
    run_.Set("SDL_VIDEODRIVER", "x11");
    run_.Output("/dev/null", run_.File("stderr.txt"));
  }

  void Start(const std::string& display) {
    run_.Set("DISPLAY", display);
    run_.Start();
  }
  // The exit status once the program ends within the limit; nullopt while it runs on.
  std::optional<int> Exit(int64_t limit) { return run_.WaitFor(long(limit)); }
  void Signal(int signal) { run_.Signal(signal); }

  std::string Log() const { return run_.Log(); }
  size_t LogCount(const std::string& text) const { return size_t(nltest::CountLogged(Log(), text)); }
  // Lines whose message (after the time stamp and the indent) is exactly `message`.
  size_t LineCount(const std::string& message) const { return size_t(nltest::CountLines(Log(), message)); }
  // The number of the last frame captured, 0 before the first.
  int LastFrame() const { return int(run_.LastFrame()); }
  bool WaitForFrame(int n, int64_t limit) const {
    return WaitUntil([&] { return LastFrame() >= n; }, limit);
  }
  // A captured frame, read again until it is whole.
  std::optional<nltest::Png> Frame(int n) const {
    std::optional<nltest::Png> png;
    WaitUntil([&] { return (png = run_.Frame(n)).has_value(); }, 5000);
    return png;
  }

 private:
  nltest::GameRun run_;
};

struct Manager {
  const char* name;
  const char* program;  // the window manager's, nullptr for none

  bool Is(std::string_view p) const { return program != nullptr && program == p; }
  // A bare server and twm move and size a full-screen window as any client asks; openbox
  // keeps it in place itself.
  bool LetsOthersPlaceFullScreen() const { return program == nullptr || Is("twm"); }
};

std::string Describe(const ::testing::TestParamInfo<Manager>& info) { return info.param.name; }
void PrintTo(const Manager& m, std::ostream* out) { *out << m.name; }

class OnDesktop : public ::testing::Test {
 protected:
  static constexpr Desktop::Geometry kCovering{0, 0, kDisplayWidth, kDisplayHeight, true};

  void Up(const char* manager) {
    if (manager != nullptr && nltest::FindOnPath(manager).empty()) GTEST_SKIP() << manager << " is not installed";
    desktop_.emplace(manager, dir_);
    if (desktop_->name().empty()) GTEST_SKIP() << "no Xvfb to run the game on";
    ASSERT_TRUE(desktop_->ready()) << "the desktop did not come up";
  }
  // NL_DESKTOP_KEEP=DIR keeps each case's frames and log in DIR/<case>/ to look at.
  void TearDown() override {
    const char* keep = std::getenv("NL_DESKTOP_KEEP");
    if (keep == nullptr) return;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '-' : c;
    const std::string to = std::string(keep) + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    std::filesystem::create_directories(to, ec);
    std::filesystem::copy(dir_.File("frames"), to + "/frames", std::filesystem::copy_options::recursive, ec);
    std::filesystem::copy(dir_.File("data/AppLog.txt"), to + "/AppLog.txt", ec);
  }
  // Starts the game and waits for its window and its first frames (active by then).
  Window StartGame(Game& game, int frames) {
    game.Start(desktop_->name());
    Window w = 0;
    EXPECT_TRUE(WaitUntil([&] { return (w = desktop_->GameWindow()) != 0 && game.LastFrame() >= frames; }, kStartTime))
        << "the game's window and its frame " << frames;
    return w;
  }
  // The game's full-screen window at the display's corner, covering it; 0 when it never got
  // there.
  Window StartAtTheCorner(Game& game) {
    const Window w = StartGame(game, 30);
    if (w == 0 || !WaitUntil([&] { return desktop_->GeometryOf(w) == kCovering; }, kEventTime)) return 0;
    return w;
  }
  // The focus goes to the test's window; true once the game has seen it.
  bool FocusAway(Game& game) {
    const size_t seen = game.LineCount(kInactiveLine);
    desktop_->TakeFocus();
    return WaitUntil([&] { return game.LineCount(kInactiveLine) > seen; }, kEventTime);
  }
  bool FocusBack(Game& game, Window w) {
    const size_t seen = game.LineCount(kActiveLine);
    desktop_->GiveFocus(w);
    return WaitUntil([&] { return game.LineCount(kActiveLine) > seen; }, kEventTime);
  }
  // Moves the game's window by (dx, dy) and waits until the server has it there.
  bool MoveBy(Window w, int dx, int dy) {
    const Desktop::Geometry before = desktop_->GeometryOf(w);
    desktop_->Move(w, before.x + dx, before.y + dy);
    return WaitUntil(
        [&] {
          const Desktop::Geometry now = desktop_->GeometryOf(w);
          return now.x != before.x || now.y != before.y;
        },
        kEventTime);
  }

  nltest::TempDir dir_;
  std::optional<Desktop> desktop_;
};

class DesktopTest : public OnDesktop, public ::testing::WithParamInterface<Manager> {
 protected:
  void SetUp() override { Up(GetParam().program); }
};

INSTANTIATE_TEST_SUITE_P(Managers, DesktopTest, ::testing::Values(Manager{"Bare", nullptr}, Manager{"Twm", "twm"}),
                         Describe);

// In window mode a move while another program has the focus is handled inside the pump
// that reads it, and waits there for the application to be active again: that wait must
// see the activation (the game draws on) and the close button (it ends at once).
TEST_P(DesktopTest, AWindowMovedWhileInactiveResumesWhenFocusedAndEndsWhenClosed) {
  Game game(dir_, {{0, 1}}, "");
  const Window w = StartGame(game, 20);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(FocusAway(game));
  ASSERT_TRUE(MoveBy(w, 40, 30));
  ASSERT_TRUE(FocusBack(game, w)) << "the activation after the move reached the game";
  const int resumed = game.LastFrame();
  EXPECT_TRUE(game.WaitForFrame(resumed + 20, kEventTime)) << "the game draws on after frame " << resumed;

  // Moved again in the background, then closed there.
  ASSERT_TRUE(FocusAway(game));
  ASSERT_TRUE(MoveBy(w, -20, -10));
  desktop_->Close(w);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0)) << "the close button ends the waiting game";
  EXPECT_EQ(game.LogCount(kShutDownLine), 1u);
}

// The end request of SIGTERM reaches a game that waits inside its move handler.
TEST_P(DesktopTest, AWindowMovedWhileInactiveEndsOnTheEndRequest) {
  Game game(dir_, {{0, 1}}, "");
  const Window w = StartGame(game, 20);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(FocusAway(game));
  ASSERT_TRUE(MoveBy(w, 40, 30));
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
  EXPECT_EQ(game.LogCount(kShutDownLine), 1u);
}

}  // namespace

// The demo's start: the title's menu, NEW_GAME, the prologue skipped with decide + W; the
// town is entered about frame 100, and three steps up (frames 104-126) the player stands
// below the townsman, facing him.
constexpr char kIntoTheTown[] =
    "60 down pad:1\n61 up pad:1\n70 down Up\n71 up Up\n80 down pad:1\n81 up pad:1\n90 down pad:1 W\n"
    "92 up pad:1 W\n104 down Up\n126 up Up\n";
// Every character's head is this colour (the field pictures' skin), 24 to 56 pixels of it
// as the character faces; nothing else in the town has it.
constexpr Rgb kSkin{240, 200, 160};
constexpr int kHeadPixelsAtLeast = 24;
constexpr Rgb kTownGround{40, 36, 72};

// The message window's pixels: deep blue (its shades differ between the rows, which blend
// its background differently); nothing in the town is that blue.
int MessageBluePixels(const nltest::Png& png) {
  int n = 0;
  for (size_t i = 0; i + 2 < png.rgb.size(); i += 3) {
    if (png.rgb[i + 2] >= 100 && png.rgb[i] < 64 && png.rgb[i + 1] < 64) ++n;
  }
  return n;
}

struct Row {
  const char* name;
  int hardware_3d;  // settings entry 2
};
std::string DescribeRow(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& r, std::ostream* out) { *out << r.name; }

class FullScreenTest : public OnDesktop, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override { Up(nullptr); }
};

INSTANTIATE_TEST_SUITE_P(Rows, FullScreenTest, ::testing::Values(Row{"DirectDraw", 0}, Row{"Direct3D", 1}),
                         DescribeRow);

// In full screen a focus change loses the device: every picture comes back afterwards,
// the character sheet too, which was loaded from a temporary file deleted at once, and the
// copy of the screen a message is shown over.
TEST_P(FullScreenTest, AfterFocusChangesTheTownsCharactersAndAMessagesBackgroundAreDrawnAgain) {
  Game game(dir_, {{0, 0}, {2, GetParam().hardware_3d}}, kIntoTheTown);
  const Window w = StartGame(game, 150);
  ASSERT_NE(w, 0u);
  const auto town = game.Frame(150);
  ASSERT_TRUE(town);
  ASSERT_GE(nltest::CountNear(*town, kSkin), 2 * kHeadPixelsAtLeast) << "the player and the townsman";
  ASSERT_GT(nltest::CountNear(*town, kTownGround), 240 * 100);

  // The frame drawn 10 frames after the device came back from a focus change.
  const auto after_focus_change = [&]() -> std::optional<nltest::Png> {
    const size_t restores = game.LineCount(kGraphsBackLine);
    if (!FocusAway(game) || !FocusBack(game, w)) return std::nullopt;
    if (!WaitUntil([&] { return game.LineCount(kGraphsBackLine) > restores; }, kEventTime)) return std::nullopt;
    const int n = game.LastFrame() + 10;
    if (!game.WaitForFrame(n, kEventTime)) return std::nullopt;
    return game.Frame(n);
  };
  const auto back = after_focus_change();
  ASSERT_TRUE(back) << "the device was rebuilt and the game drew on";
  EXPECT_GE(nltest::CountNear(*back, kSkin), 2 * kHeadPixelsAtLeast);
  EXPECT_GT(nltest::CountNear(*back, kTownGround), 240 * 100);

  // X talks to the townsman: his message over a copy of the field.
  desktop_->Key(XK_x, true);
  const int pressed = game.LastFrame();
  ASSERT_TRUE(game.WaitForFrame(pressed + 3, kEventTime));
  desktop_->Key(XK_x, false);
  int shown = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const int n = game.LastFrame();
        const auto f = n > pressed ? game.Frame(n) : std::nullopt;
        shown = n;
        return f && MessageBluePixels(*f) > 240 * 40;
      },
      kEventTime))
      << "the message window";
  const auto message = game.Frame(shown);
  ASSERT_TRUE(message);
  const int ground = nltest::CountNear(*message, kTownGround);
  ASSERT_GT(ground, 240 * 60) << "the town around the message";
  const auto message_back = after_focus_change();
  ASSERT_TRUE(message_back);
  EXPECT_GT(MessageBluePixels(*message_back), 240 * 40);
  EXPECT_EQ(nltest::CountNear(*message_back, kTownGround), ground) << "the copy of the field behind the message";
  EXPECT_GE(nltest::CountNear(*message_back, kSkin), 2 * kHeadPixelsAtLeast);

  EXPECT_EQ(game.LogCount(kLoadFailed), 0u) << "no graph failed to load again";
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

class FullScreenPlaceTest : public OnDesktop, public ::testing::WithParamInterface<Manager> {
 protected:
  void SetUp() override { Up(GetParam().program); }
  // Where the game's window is and what the display shows, against the frame it shows:
  // the whole display, each pixel of the 320 x 240 frame a 2 x 2 block from the corner.
  void ExpectCoversTheDisplay(Game& game, Window w) {
    EXPECT_EQ(desktop_->GeometryOf(w), (Desktop::Geometry{0, 0, kDisplayWidth, kDisplayHeight, true}));
    const auto shown = game.Frame(game.LastFrame());
    ASSERT_TRUE(shown);
    const std::vector<uint8_t> screen = desktop_->Screen();
    ASSERT_EQ(screen.size(), size_t{kDisplayWidth} * kDisplayHeight * 3);
    int differ = 0, first = -1;
    for (int y = 0; y < kDisplayHeight; ++y)
      for (int x = 0; x < kDisplayWidth; ++x) {
        const size_t at = (size_t(y) * kDisplayWidth + x) * 3, from = (size_t(y / 2) * 320 + x / 2) * 3;
        if (std::equal(&screen[at], &screen[at] + 3, &shown->rgb[from])) continue;
        if (differ++ == 0) first = y * kDisplayWidth + x;
      }
    EXPECT_EQ(differ, 0) << "first at (" << first % kDisplayWidth << ", " << first / kDisplayWidth << ")";
  }
};

// No manager, one that frames the window and one that keeps a full-screen window in place.
const Manager kEveryManager[] = {{"Bare", nullptr}, {"Twm", "twm"}, {"Openbox", "openbox"}};

INSTANTIATE_TEST_SUITE_P(Managers, FullScreenPlaceTest, ::testing::ValuesIn(kEveryManager), Describe);

// Full screen covers the display from its corner, with or without a manager's frame, and
// again after the device came back from a focus change. The picture is looked at while
// another window has the focus, when the game shows its last frame and draws no other.
TEST_P(FullScreenPlaceTest, FullScreenCoversTheDisplayFromItsCorner) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  const Window w = StartGame(game, 30);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(FocusAway(game));
  ExpectCoversTheDisplay(game, w);
  ASSERT_TRUE(FocusBack(game, w));
  const int back = game.LastFrame();
  ASSERT_TRUE(game.WaitForFrame(back + 10, kEventTime));
  ASSERT_TRUE(FocusAway(game));
  ExpectCoversTheDisplay(game, w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

// Moves from outside: twelve single moves of the full-screen window, each once it has been
// back at the corner for a while (a move that closely follows the game's own request is
// taken for the manager's answer to it), then twelve in a burst. After each single move and
// after the burst the window is back at the display's corner. A bare server and twm let
// every move happen, which the test sees by its frame's place; openbox keeps a full-screen
// window where it is itself, so there no move need be seen.
TEST_P(FullScreenPlaceTest, FullScreenGoesBackToTheCornerAfterEveryMoveFromOutside) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  const Window w = StartGame(game, 30);
  ASSERT_NE(w, 0u);
  const Desktop::Geometry corner{0, 0, kDisplayWidth, kDisplayHeight, true};
  ASSERT_TRUE(WaitUntil([&] { return desktop_->GeometryOf(w) == corner; }, kEventTime)) << desktop_->GeometryOf(w);
  const Window top = desktop_->TopLevel(w);
  const Desktop::Geometry rest = desktop_->GeometryOf(top);
  desktop_->Watch(top);
  const bool moves_happen = GetParam().LetsOthersPlaceFullScreen();
  const auto back_at_corner = [&] { return desktop_->GeometryOf(w) == corner; };

  int seen_away = 0;
  for (int move = 1; move <= 12; ++move) {
    const int x = 7 * move + 3 - (move % 3 == 0 ? 80 : 0), y = 5 * move + 2 - (move % 4 == 0 ? 60 : 0);
    desktop_->Move(w, x, y);
    if (WaitUntil([&] { return desktop_->TopLevelMoved(top, rest.x, rest.y); }, 1000)) ++seen_away;
    ASSERT_TRUE(WaitUntil(back_at_corner, 5000))
        << "move " << move << " to (" << x << ", " << y << "): " << desktop_->GeometryOf(w);
    usleep(400000);
    ASSERT_EQ(desktop_->GeometryOf(w), corner) << "move " << move << " stayed put";
  }
  if (moves_happen) {
    EXPECT_EQ(seen_away, 12) << "each move took the window away from the corner";
  }

  for (int move = 1; move <= 12; ++move) {
    desktop_->Move(w, 11 * move, 9 * move);
    usleep(30000);
  }
  usleep(1000000);
  EXPECT_TRUE(WaitUntil(back_at_corner, 5000)) << "after the burst: " << desktop_->GeometryOf(w);

  ASSERT_TRUE(FocusAway(game));
  ExpectCoversTheDisplay(game, w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

// Resizes from outside, smaller and larger than the display, alone and with a move: after
// each the window covers the display from its corner again, and stays so. A bare server and
// twm let every resize happen, which the test sees by the window's size; openbox keeps a
// full-screen window's size itself.
TEST_P(FullScreenPlaceTest, FullScreenTakesTheDisplayAgainAfterEveryResizeFromOutside) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  const Window w = StartAtTheCorner(game);
  ASSERT_NE(w, 0u);
  desktop_->Watch(w);
  const bool resizes_happen = GetParam().LetsOthersPlaceFullScreen();
  const auto covers_the_display = [&] { return desktop_->GeometryOf(w) == kCovering; };

  struct Change {
    int x, y, width, height;
    bool move;
  };
  const Change changes[] = {
      {0, 0, 500, 400, false},    {0, 0, 1200, 900, false},    {0, 0, 640, 300, false},
      {200, 150, 500, 400, true}, {-40, -30, 1200, 900, true},
  };
  int seen_resized = 0;
  for (const Change& c : changes) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.move ? " moved" : ""));
    desktop_->Resize(w, c.x, c.y, c.width, c.height, c.move);
    if (WaitUntil([&] { return desktop_->Resized(w, kDisplayWidth, kDisplayHeight); }, 1000)) ++seen_resized;
    ASSERT_TRUE(WaitUntil(covers_the_display, 5000)) << desktop_->GeometryOf(w);
    usleep(400000);
    ASSERT_EQ(desktop_->GeometryOf(w), kCovering) << "stayed put";
  }
  if (resizes_happen) {
    EXPECT_EQ(seen_resized, 5) << "each resize took the window off the display's size";
  }

  ASSERT_TRUE(FocusAway(game));
  ExpectCoversTheDisplay(game, w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

class FullScreenFightTest : public OnDesktop {
 protected:
  void SetUp() override { Up(nullptr); }
  // The test as the window manager for four seconds, answering each request of the game's
  // window to be placed with `answer` (given the request and its number, from 1): how many
  // requests came, and whether the last came in the first two seconds.
  struct Exchange {
    int requests = 0;
    bool ended = true;
  };
  Exchange Manage(Window w, const std::function<void(const XConfigureRequestEvent&, int)>& answer) {
    Exchange exchange;
    int64_t last = 0;
    const int64_t end = NowMs() + 4000;
    while (NowMs() < end) {
      const auto request = desktop_->TakePlaceRequest(end - NowMs());
      if (!request) break;
      if (request->window != w) continue;
      last = NowMs();
      answer(*request, ++exchange.requests);
    }
    exchange.ended = last < end - 2000;
    return exchange;
  }
};

// The test as a window manager that answers each request of the game's full-screen window
// for the corner by putting it there and then somewhere else again, the two places taking
// turns: the game asks a few times and then leaves the window where the manager put it,
// instead of an endless exchange, and draws on. A move from outside after that (the test
// no longer managing) is put right again.
TEST_F(FullScreenFightTest, AManagerThatPlacesTheWindowAgainGetsAFewRequestsAndNoEndlessExchange) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  const Window w = StartAtTheCorner(game);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(desktop_->BecomeManager());
  desktop_->Move(w, 30, 20);
  const Exchange exchange = Manage(w, [&](const XConfigureRequestEvent& request, int n) {
    desktop_->Move(w, request.x, request.y);
    desktop_->Move(w, n % 2 == 0 ? 30 : 40, 20);
  });
  EXPECT_GE(exchange.requests, 1) << "the game asked for the corner";
  EXPECT_LE(exchange.requests, 8) << "requests for the corner";
  EXPECT_TRUE(exchange.ended) << "the requests went on";
  const int frame = game.LastFrame();
  EXPECT_TRUE(game.WaitForFrame(frame + 10, kEventTime)) << "the game draws on";

  desktop_->StopManaging();
  desktop_->Move(w, 50, 40);
  EXPECT_TRUE(WaitUntil([&] { return desktop_->GeometryOf(w) == kCovering; }, 5000))
      << "a move from outside after the exchange: " << desktop_->GeometryOf(w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

// The same for the size: after a resize from outside, a manager that answers each request
// for the display's corner and size by putting the window at the corner with a size of its
// own, two sizes taking turns, gets a few requests and no endless exchange; a resize from
// outside after that is put right again.
TEST_F(FullScreenFightTest, AManagerThatSizesTheWindowAgainGetsAFewRequestsAndNoEndlessExchange) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  const Window w = StartAtTheCorner(game);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(desktop_->BecomeManager());
  desktop_->Resize(w, 0, 0, 500, 400, false);
  const Exchange exchange = Manage(w, [&](const XConfigureRequestEvent& request, int n) {
    EXPECT_EQ(request.width, kDisplayWidth);
    EXPECT_EQ(request.height, kDisplayHeight);
    desktop_->Resize(w, request.x, request.y, n % 2 == 0 ? 500 : 520, 400, true);
  });
  EXPECT_GE(exchange.requests, 1) << "the game asked for the display's size";
  EXPECT_LE(exchange.requests, 8) << "requests for the display's size";
  EXPECT_TRUE(exchange.ended) << "the requests went on";
  const int frame = game.LastFrame();
  EXPECT_TRUE(game.WaitForFrame(frame + 10, kEventTime)) << "the game draws on";

  desktop_->StopManaging();
  desktop_->Resize(w, 0, 0, 300, 200, false);
  EXPECT_TRUE(WaitUntil([&] { return desktop_->GeometryOf(w) == kCovering; }, 5000))
      << "a resize from outside after the exchange: " << desktop_->GeometryOf(w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}

class FullScreenFocusTest : public OnDesktop, public ::testing::WithParamInterface<Manager> {
 protected:
  void SetUp() override { Up(GetParam().program); }
};

INSTANTIATE_TEST_SUITE_P(Managers, FullScreenFocusTest, ::testing::ValuesIn(kEveryManager), Describe);

// A full-screen game that lost the focus gets it back from the player's click, and from
// nothing else. The pointer rests on the game when a move from outside takes the window
// from under it (under twm that loses the focus for good: the window is put back over the
// pointer, which then never enters it; elsewhere the test's own window takes the focus).
// Pointer moves over the whole display and to its corners leave the game inactive, drawing
// nothing, and so do a click that came before a later change of focus to another window
// and one that came before the window was hidden (which ends nothing either); a click on
// it and it draws again.
TEST_P(FullScreenFocusTest, AClickGivesTheInactiveFullScreenGameTheFocusAndNothingElseDoes) {
  Game game(dir_, {{0, 0}, {1, 1}}, "");
  desktop_->Pointer(30, 30);
  const Window w = StartAtTheCorner(game);
  ASSERT_NE(w, 0u);
  const auto covers_the_display = [&] { return desktop_->GeometryOf(w) == kCovering; };
  ASSERT_TRUE(game.WaitForFrame(game.LastFrame() + 10, kEventTime)) << "the game draws, active";

  const size_t inactive = game.LineCount(kInactiveLine);
  const Window top = desktop_->TopLevel(w);
  const Desktop::Geometry rest = desktop_->GeometryOf(top);
  desktop_->Watch(top);
  desktop_->Move(w, 200, 150);
  const bool moves_happen = GetParam().LetsOthersPlaceFullScreen();
  EXPECT_TRUE(WaitUntil([&] { return desktop_->TopLevelMoved(top, rest.x, rest.y); }, 1000) || !moves_happen)
      << "the move took the window from under the pointer";
  ASSERT_TRUE(WaitUntil(covers_the_display, 5000)) << desktop_->GeometryOf(w);
  if (GetParam().Is("twm")) {
    ASSERT_TRUE(WaitUntil([&] { return game.LineCount(kInactiveLine) > inactive; }, kEventTime))
        << "the move took the focus away";
  } else {
    ASSERT_TRUE(FocusAway(game));
  }
  usleep(500000);
  int stopped = game.LastFrame();
  for (const auto& [x, y] : {std::pair{320, 240}, {0, 0}, {639, 0}, {639, 479}, {0, 479}, {100, 100}}) {
    desktop_->Pointer(x, y);
    usleep(200000);
  }
  usleep(1000000);
  EXPECT_EQ(game.LastFrame(), stopped) << "the game drew without the focus";
  EXPECT_NE(desktop_->Focus(), w) << "the game took the focus without a click";

  // The focus the player gave another window after a click stays there.
  desktop_->ClickBeforeTheFocusGoes();
  usleep(1000000);
  EXPECT_EQ(game.LastFrame(), stopped) << "a click older than the change of focus activated the game";
  EXPECT_EQ(desktop_->Focus(), desktop_->FocusTaker());

  // A click that came before the window was hidden cannot give it the focus, and ends
  // nothing. Shown again, the window may get the focus from the manager (openbox gives it),
  // and is then left without it once more.
  const size_t activations = game.LineCount(kActiveLine);
  desktop_->ClickBeforeTheWindowGoes(w);
  EXPECT_EQ(game.Exit(1000), std::nullopt) << "the game ended";
  desktop_->Show(w);
  ASSERT_TRUE(WaitUntil(covers_the_display, 5000)) << desktop_->GeometryOf(w);
  usleep(500000);
  if (game.LineCount(kActiveLine) > activations) {
    ASSERT_TRUE(FocusAway(game));
  }
  usleep(500000);
  stopped = game.LastFrame();

  const size_t active = game.LineCount(kActiveLine);
  desktop_->Click();
  EXPECT_TRUE(WaitUntil([&] { return game.LineCount(kActiveLine) > active; }, 5000)) << "the click activated the game";
  EXPECT_TRUE(game.WaitForFrame(stopped + 20, 5000)) << "the game draws again after frame " << stopped;
  EXPECT_EQ(desktop_->Focus(), w);
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Exit(kEventTime), std::optional<int>(0));
}
