/*
 * Runs the game program in a forked child and reads back what it left in the run's folders. A
 * GameRun records the variables to set or remove in environment_, along with the program and
 * output paths. Start merges these over the test's own environment and forks. Wait, WaitFor and
 * Kill reap the child and reset pid_ to 0, so a child is waited on once and the destructor kills
 * only a live one. SettingsText writes the settings form that ChangeSettings reads back word by
 * word.
 */
#include "tests/support/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

extern char** environ;

namespace nltest {
namespace {

// The harness's variables: each run sets those it asks for and no others, so that what a
// test sets in its own process for an in-process game does not reach the program.
constexpr const char* kHarnessVariables[] = {
    "NIGHTLOOM_CAPTURE",   "NIGHTLOOM_CAPTURE_FRAMES", "NIGHTLOOM_EXIT_AFTER",    "NIGHTLOOM_INPUT",
    "NIGHTLOOM_AUDIO_OUT", "NIGHTLOOM_CLOCK",          "NIGHTLOOM_INSTANCE_LOCK", "NIGHTLOOM_SEED"};

// A normal exit gives its code; a death by signal gives 128 plus the signal, so SIGKILL (9) gives
// 137.
int StatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Monotonic milliseconds: 3 s and 250000000 ns give 3250, which is unaffected by wall-clock
  // changes.
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Points the descriptor at the file (written from its start); false when it cannot be opened.
bool Redirect(int fd, const char* file) {
  const int to = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0) return false;
  const bool ok = dup2(to, fd) >= 0;
  // After dup2, fd refers to the file on its own, so the extra descriptor can go.
  close(to);
  return ok;
}

}  // namespace

std::string GameProgram() { return NL_GAME_PROGRAM; }

void ClearHarnessHere() {
  for (const char* v : kHarnessVariables) unsetenv(v);
}
std::string DemoDataDir() { return NL_DEMO_DATA_DIR; }

std::optional<uint32_t> TestSeed() {
  const char* text = std::getenv("NL_TEST_SEED");
  // An empty value counts as unset.
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::string_view digits(text);
  uint32_t seed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
  // The whole text must be digits in range: "12x", " 5", "-1" and "4294967296" all stop the
  // program.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    std::fprintf(stderr, "NL_TEST_SEED: not a number from 0 to 4294967295: %s\n", text);
    std::abort();
  }
  return seed;
}

std::string SettingsText(const std::vector<int>& entries) {
  std::string text = "NIGHTLOOM_CONFIG\r\n";
  // Each value sits on its own CRLF line between spaces: {1, 0} gives the header, then " 1 \r\n 0
  // \r\n".
  for (int v : entries) text += " " + std::to_string(v) + " \r\n";
  return text;
}

// own_ is declared before data_ and files_, so the temporary folder exists before they take its
// paths.
GameRun::GameRun() : own_(std::in_place) {
  files_ = own_->path();
  data_ = own_->File("data");
  std::filesystem::create_directories(data_);
  SetDefaults();
}

GameRun::GameRun(std::string data, std::string files) : data_(std::move(data)), files_(std::move(files)) {
  std::error_code ec;
  // Failures are ignored here; a missing folder shows up later when the child cannot chdir (exit
  // 120).
  std::filesystem::create_directories(data_, ec);
  std::filesystem::create_directories(files_, ec);
  SetDefaults();
}

void GameRun::SetDefaults() {
  environment_["SDL_VIDEODRIVER"] = "dummy";
  environment_["SDL_AUDIODRIVER"] = "dummy";
  // Every harness variable starts as removed, so values in the test's own process never reach the
  // child; the next two lines then set the clock and lock.
  for (const char* v : kHarnessVariables) environment_[v] = std::nullopt;
  environment_["NIGHTLOOM_CLOCK"] = "virtual";
  // The lock file lies among the run's own files, so runs with separate folders use separate
  // locks.
  environment_["NIGHTLOOM_INSTANCE_LOCK"] = File("instance.lock");
}

GameRun::~GameRun() { Kill(); }

bool GameRun::CopyDemoWorld() const {
  std::error_code ec;
  std::filesystem::copy(DemoDataDir(), data_,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ec);
  return !ec;
}

bool GameRun::WriteSettings(const std::vector<int>& entries) const {
  std::error_code ec;
  std::filesystem::create_directories(DataFile("system"), ec);
  return WriteFileBytes(DataFile("system/nlconfig.inf"), SettingsText(entries));
}

bool GameRun::ChangeSettings(const std::map<int, int>& entries) const {
  std::istringstream words(ReadFileBytes(DataFile("system/nlconfig.inf")));
  std::string header;
  // The first word is the header and is skipped; numbers are read until the first word that is not
  // one.
  words >> header;
  std::vector<int> values;
  for (int v = 0; words >> v;) values.push_back(v);
  for (const auto& [entry, value] : entries) {
    // Missing entries up to the one set are filled with 0: {1, 0} with {4: 1} becomes {1, 0, 0, 0,
    // 1}.
    if (entry >= int(values.size())) values.resize(size_t(entry) + 1, 0);
    values[size_t(entry)] = value;
  }
  return WriteSettings(values);
}

void GameRun::ExitAfter(int frames) { environment_["NIGHTLOOM_EXIT_AFTER"] = std::to_string(frames); }
void GameRun::Input(const std::string& script_file) { environment_["NIGHTLOOM_INPUT"] = script_file; }
bool GameRun::InputText(std::string_view script) {
  Input(File("input.txt"));
  return WriteFileBytes(File("input.txt"), script);
}
void GameRun::Capture(const std::string& frames, const std::string& folder) {
  capture_folder_ = folder;
  environment_["NIGHTLOOM_CAPTURE"] = File(folder);
  environment_["NIGHTLOOM_CAPTURE_FRAMES"] =
      frames.empty() ? std::optional<std::string>() : std::optional<std::string>(frames);
}
void GameRun::AudioOut(const std::string& name) { environment_["NIGHTLOOM_AUDIO_OUT"] = File(name); }
void GameRun::RealClock(bool real) {
  // The real clock is the variable left out; false restores "virtual".
  environment_["NIGHTLOOM_CLOCK"] = real ? std::optional<std::string>() : std::optional<std::string>("virtual");
}
void GameRun::Seed(std::optional<uint32_t> seed) {
  environment_["NIGHTLOOM_SEED"] = seed ? std::optional<std::string>(std::to_string(*seed)) : std::nullopt;
}
void GameRun::Set(const std::string& name, const std::string& value) { environment_[name] = value; }
void GameRun::Unset(const std::string& name) { environment_[name] = std::nullopt; }
void GameRun::Output(const std::string& stdout_file, const std::string& stderr_file) {
  stdout_file_ = stdout_file;
  stderr_file_ = stderr_file;
}
void GameRun::Program(const std::string& path) { program_ = path; }

void GameRun::ApplyHere() const {
  // Applies the same set-or-remove rule as Start, but to this process.
  for (const auto& [name, value] : environment_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

int GameRun::Run() {
  Start();
  return Wait();
}

int GameRun::Run(const std::string& script_file, const std::string& frames, int exit_after, const std::string& folder) {
  Input(script_file);
  Capture(frames, folder);
  ExitAfter(exit_after);
  return Run();
}

void GameRun::Start() {
  // Any child from an earlier start is killed and reaped first.
  Kill();
  // Everything the child needs is made here: between fork and exec it only calls what is
  // safe in a process whose other threads are gone.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : environment_) {
    if (value) {
      merged[name] = *value;
    } else {
      // A removed variable is dropped even when the test's own environment has it.
      merged.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : merged) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers point into entries, which live until execve because the child never leaves this
  // frame.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = program_.empty() ? GameProgram() : program_;
  char* argv[] = {program.data(), nullptr};
  // Taken before fork so the child can tell whether its parent is already gone.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies leaves no game running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, the child has been reparented and would never
    // get the signal, so it stops.
    if (getppid() != parent) _exit(123);
    if (chdir(data_.c_str()) != 0) _exit(120);
    if (!stdout_file_.empty() && !Redirect(STDOUT_FILENO, stdout_file_.c_str())) _exit(122);
    if (!stderr_file_.empty() && !Redirect(STDERR_FILENO, stderr_file_.c_str())) _exit(122);
    execve(program.c_str(), argv, envp.data());
    // execve returns only when it failed.
    _exit(121);
  }
}

int GameRun::Wait() {
  // With no child started, or one already reaped, there is no status to give.
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Cleared so that Kill and the destructor do not signal a pid that may now belong to another
  // process.
  pid_ = 0;
  return StatusOf(status);
}

std::optional<int> GameRun::WaitFor(long limit_ms) {
  if (pid_ <= 0) return std::nullopt;
  const long end = NowMs() + limit_ms;
  int status = 0;
  // Polls every 20 ms. On timeout pid_ is kept, so Wait, Signal or Kill can still follow.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (NowMs() > end) return std::nullopt;
    usleep(20000);
  }
  pid_ = 0;
  return StatusOf(status);
}

void GameRun::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

void GameRun::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaping the killed child keeps it from lingering as a zombie.
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

std::string GameRun::Log() const { return ReadFileBytes(DataFile("AppLog.txt")); }

void GameRun::RemoveLog() const {
  std::error_code ec;
  std::filesystem::remove(DataFile("AppLog.txt"), ec);
}

std::optional<SavedGame> GameRun::Save(int slot) const { return ReadSave(DataFile(SaveSlotName(slot))); }

std::optional<SlotList> GameRun::Slots() const { return ReadSlotList(DataFile("save/nightloom.sav")); }

}  // namespace nltest
