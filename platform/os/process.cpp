#include "platform/os/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/program_name.h"

extern char** environ;

namespace {

// What the original platform's program start answered.
constexpr UINT kStarted = 33;
constexpr UINT kFileNotFound = 2;

// ---------------------------------------------------------------------------
// Command line words

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the word that starts at `at` and leaves `at` just past it.
// Backslashes count only before a double quote: 2n of them and a quote give
// n backslashes and the quote opens or closes a quoted run; 2n+1 give n
// backslashes and a literal quote. Inside a quoted run "" gives one literal
// quote and ends the run, as the runtime of the original platform did.
std::string ReadWord(std::string_view line, size_t& at) {
  std::string word;
  bool quoted = false;
  while (at < line.size()) {
    size_t slashes = 0;
    while (at < line.size() && line[at] == '\\') {
      ++slashes;
      ++at;
    }
    if (at < line.size() && line[at] == '"') {
      word.append(slashes / 2, '\\');
      if (slashes % 2 == 1) {
        word += '"';
        ++at;
      } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
        word += '"';
        at += 2;
        quoted = false;
      } else {
        quoted = !quoted;
        ++at;
      }
      continue;
    }
    word.append(slashes, '\\');
    if (at == line.size() || (!quoted && IsBlank(line[at]))) break;
    word += line[at++];
  }
  return word;
}

// ---------------------------------------------------------------------------
// Finding programs

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

bool EndsWithExe(std::string_view name) {
  return name.size() > 4 && SameIgnoringCase(name.substr(name.size() - 4), ".exe");
}

bool IsNotepad(std::string_view word) { return SameIgnoringCase(word, "notepad.exe"); }

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string SearchPathVariable() {
  if (const char* path = std::getenv("PATH")) return path;
  // No PATH at all: the system's default search path, as execvp would use.
  size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

// The first executable file called `name` in a folder of PATH; an empty
// entry of PATH stands for the current folder. Empty when there is none;
// `error` then says why: EACCES when a file of that name is there but may
// not be run, as exec would say, else ENOENT.
std::string SearchPath(std::string_view name, int* error = nullptr) {
  if (error != nullptr) *error = ENOENT;
  if (name.empty()) return "";
  std::string path = SearchPathVariable();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    std::string candidate = (folder.empty() ? "." : folder) + "/" + std::string(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (error != nullptr && ::access(candidate.c_str(), F_OK) == 0) *error = EACCES;
    start = end + 1;
  }
  return "";
}

struct Program {
  std::string path;  // empty when not found
  std::string name;  // what the program is told it was called (argv[0])
  int error = 0;     // why it was not found
};

// The programs installed beside quillmark and qlkshell, by their plain
// names: a command line of the original platform names them with ".exe".
constexpr std::string_view kCompanions[] = {"hcp"};

// The companion `plain` in the running program's folder (the build tree's
// app/ or the installation's bin/), spelled as installed; empty when it is
// none or not there.
std::string FindCompanion(std::string_view plain) {
  for (std::string_view name : kCompanions) {
    if (!SameIgnoringCase(plain, name)) continue;
    std::string folder = RunningProgramFolder();
    std::string candidate = folder + "/" + std::string(name);
    if (!folder.empty() && IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

// A word holding '/' names a file; exec tells whether it can run. Other
// words are looked up on PATH as named (a wrapper put there on purpose),
// then without a ".exe" ending, so that a command line written for the
// original platform finds a program installed here under its plain name:
// first a companion beside the running program (so the build tree's hcp
// serves the build tree's shell), then on PATH.
Program FindProgram(std::string_view word) {
  if (word.find('/') != std::string_view::npos) return {std::string(word), std::string(word)};
  int error = ENOENT;
  if (std::string path = SearchPath(word, &error); !path.empty()) return {path, std::string(word)};
  if (!EndsWithExe(word)) return {"", "", error};
  std::string_view plain = word.substr(0, word.size() - 4);
  if (std::string path = FindCompanion(plain); !path.empty()) return {path, std::string(plain)};
  int plain_error = ENOENT;
  std::string path = SearchPath(plain, &plain_error);
  if (error != EACCES) error = plain_error;
  return {path, std::string(plain), error};
}

// Notepad does not exist here; the desktop's opener shows a text file in
// whatever the user chose for it. Only a bare "notepad.exe" with a file to
// open falls back, and only when no notepad of the user's is on PATH.
Program FindProgramFor(const std::vector<std::string>& words) {
  Program program = FindProgram(words[0]);
  if (program.path.empty() && IsNotepad(words[0]) && words.size() > 1) {
    Program opener{SearchPath("xdg-open"), "xdg-open"};
    if (!opener.path.empty()) program = opener;
  }
  return program;
}

// ---------------------------------------------------------------------------
// Starting a detached process
//
// The program is started by a double fork: the intermediate child forks the
// program and exits at once, and is reaped here at once, so the program is
// adopted by init and never becomes our zombie. Waiting for exactly that
// child leaves the children of other code alone (no SIGCHLD policy needed).
//
// A pipe opened close-on-exec carries two kinds of report back: the program's
// pid from the intermediate child, and the errno of a failed exec from the
// program's own process. The pipe reaches end of file when both have closed
// their end, by exiting or by a successful exec, so the caller learns
// synchronously whether the program started.

enum ReportKind : int { kProgramPid = 1, kForkFailed = 2, kExecFailed = 3 };

struct Report {
  int kind;
  int value;
};

// Everything the children need, prepared before forking: after fork they
// call only async-signal-safe functions.
struct Launch {
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
  int highest_descriptor = 0;
};

struct Spawned {
  pid_t pid = -1;  // the program's pid when it started
  int error = 0;   // errno of what failed otherwise
};

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The show state is passed on in QUILLMARK_SHOW ("normal", "minimized" or
// "hidden"): nothing here can tell another program how to show its window,
// but a wrapper installed on PATH can read it and act on it.
std::string ShowValue(int show) {
  if (show == SW_SHOWMINIMIZED) return "minimized";
  if (show == SW_HIDE) return "hidden";
  return "normal";
}

std::vector<std::string> EnvironmentWithShow(int show) {
  static const std::string key = "QUILLMARK_SHOW=";
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, key.c_str(), key.size()) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(key + ShowValue(show));
  return environment;
}

int HighestDescriptor() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65535;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536) - 1);
}

void SendReport(int fd, int kind, int value) {
  Report report{kind, value};
  // Smaller than PIPE_BUF, so written whole or not at all.
  while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Descriptors the caller opened without close-on-exec must not leak into the
// program (a held-open settings file, a listening socket).
void CloseDescriptorsOnExec(int highest) {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd <= highest; ++fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// Signals ignored or blocked here stay so across exec; the program should
// start with the defaults.
void ResetSignals() {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &action, nullptr);
}

// The program's own process: a session of its own (so a terminal's signals
// to us do not reach it), no input, then exec.
[[noreturn]] void RunProgram(const Launch& launch, int report_fd) {
  ::setsid();
  int null = ::open("/dev/null", O_RDONLY);
  if (null != 0) {
    if (null > 0) {
      ::dup2(null, 0);
      ::close(null);
    } else {
      ::close(0);
    }
  }
  CloseDescriptorsOnExec(launch.highest_descriptor);
  ResetSignals();
  ::execve(launch.path.c_str(), launch.argv.data(), launch.envp.data());
  SendReport(report_fd, kExecFailed, errno);
  ::_exit(127);
}

[[noreturn]] void RunIntermediate(const Launch& launch, int report_fd) {
  pid_t program = ::fork();
  if (program == 0) RunProgram(launch, report_fd);
  if (program > 0) {
    SendReport(report_fd, kProgramPid, program);
  } else {
    SendReport(report_fd, kForkFailed, errno);
  }
  ::_exit(0);
}

std::vector<Report> ReadReports(int fd) {
  std::vector<Report> reports;
  std::string bytes;
  char buffer[256];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  for (size_t at = 0; at + sizeof(Report) <= bytes.size(); at += sizeof(Report)) {
    Report report;
    std::memcpy(&report, bytes.data() + at, sizeof report);
    reports.push_back(report);
  }
  return reports;
}

void Reap(pid_t child) {
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

Spawned SpawnDetached(std::string path, std::vector<std::string> args, int show) {
  Launch launch;
  launch.path = std::move(path);
  launch.args = std::move(args);
  launch.environment = EnvironmentWithShow(show);
  launch.argv = PointersTo(launch.args);
  launch.envp = PointersTo(launch.environment);
  launch.highest_descriptor = HighestDescriptor();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, errno};
  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return {-1, error};
  }
  if (child == 0) {
    ::close(fds[0]);
    RunIntermediate(launch, fds[1]);
  }
  ::close(fds[1]);
  std::vector<Report> reports = ReadReports(fds[0]);
  ::close(fds[0]);
  Reap(child);

  // A failure report wins whatever the order; no pid at all means the
  // intermediate child died before it could fork.
  Spawned spawned{-1, ECHILD};
  for (const Report& report : reports) {
    if (report.kind != kProgramPid) return {-1, report.value};
    spawned = {report.value, 0};
  }
  return spawned;
}

// ---------------------------------------------------------------------------
// Help viewers

// The file a help viewer is started on for the name the program asked for:
// found without regard to case, and a name without a folder looked for in
// HelpFileFolders(), in order; the name as given when it is found nowhere
// (the viewer then says so).
std::string LocateHelpFile(std::string_view help_file) {
  if (help_file.empty()) return "";
  if (help_file.find_first_of("/\\") != std::string_view::npos) return ResolveName(help_file);
  for (const std::string& folder : HelpFileFolders()) {
    std::string candidate = ResolveName(folder + "/" + std::string(help_file));
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
  }
  return std::string(help_file);
}

// What a viewer was started on: the file as it was then. A rebuild gives
// another inode, size or time, and so another stamp; a file that does not
// exist has the empty stamp.
FileStamp IdentityOf(const std::string& path) {
  FileStamp stamp;
  if (path.empty() || !StampFile(path, stamp)) return {};
  return stamp;
}

// A viewer is known by its pid and its start time: the pid alone may belong
// to another process by the time the viewer is told to quit.
struct Viewer {
  pid_t pid;
  unsigned long long start_time;
  FileStamp file;
};

struct ProcessState {
  bool exists = false;
  char state = '?';
  unsigned long long start_time = 0;
};

// Reads the state (field 3) and start time (field 22) of /proc/PID/stat.
// The command name in field 2 may hold spaces, so fields are counted from
// the last ')'.
ProcessState ReadProcessState(pid_t pid) {
  ProcessState result;
  std::string name = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) return result;
  char buffer[1024];
  size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[size] = '\0';
  const char* fields = std::strrchr(buffer, ')');
  if (fields == nullptr) return result;
  result.exists = true;
  result.state = fields[1] == ' ' ? fields[2] : '?';
  const char* at = fields + 1;
  for (int field = 3; field < 22 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
  if (at != nullptr) result.start_time = std::strtoull(at + 1, nullptr, 10);
  return result;
}

bool HaveProc() { return ::access("/proc/self/stat", R_OK) == 0; }

unsigned long long StartTime(pid_t pid) { return ReadProcessState(pid).start_time; }

// A viewer that exited but was not yet reaped by init (state Z or X) runs no
// more.
bool StillRuns(const Viewer& viewer) {
  if (!HaveProc()) return ::kill(viewer.pid, 0) == 0;
  ProcessState state = ReadProcessState(viewer.pid);
  return state.exists && state.state != 'Z' && state.state != 'X' &&
         state.start_time == viewer.start_time;
}

// The viewers this process started, by help file name.
std::map<std::string, std::vector<Viewer>, std::less<>>& Viewers() {
  static std::map<std::string, std::vector<Viewer>, std::less<>> viewers;
  return viewers;
}

void ForgetEndedViewers(std::vector<Viewer>& viewers) {
  std::erase_if(viewers, [](const Viewer& viewer) { return !StillRuns(viewer); });
}

void EndViewer(const Viewer& viewer) {
  if (StillRuns(viewer)) ::kill(viewer.pid, SIGTERM);
}

WindowRaiser& Raiser() {
  static WindowRaiser raiser;
  return raiser;
}

// A winhlp32 of the user's comes first; else the one that Wine brings. The
// file name is always one argument of its own. Without a file name the
// viewer starts on no file, and is not remembered (nothing can release it).
BOOL StartViewer(std::string_view help_file, const std::string& path_to_show,
                 const FileStamp& identity) {
  std::vector<std::string> args;
  std::string path = SearchPath("winhlp32");
  if (!path.empty()) {
    args = {"winhlp32"};
  } else if (path = SearchPath("wine"); !path.empty()) {
    args = {"wine", "winhlp32.exe"};
  } else {
    WriteErrorLine("no help viewer found for: " + std::string(help_file));
    return FALSE;
  }
  if (!help_file.empty()) args.push_back(path_to_show);

  Spawned spawned = SpawnDetached(path, args, SW_SHOWNORMAL);
  if (spawned.pid < 0) {
    WriteErrorLine("cannot start the help viewer for: " + std::string(help_file), spawned.error);
    return FALSE;
  }
  if (!help_file.empty()) {
    Viewers()[std::string(help_file)].push_back(
        {spawned.pid, StartTime(spawned.pid), identity});
  }
  return TRUE;
}

// One viewer per file: a viewer of ours still running on the file as it is
// now is brought forward instead of a second one being started; one running
// on an older build of it is ended and a new one started.
BOOL ShowViewer(std::string_view help_file) {
  std::string path = LocateHelpFile(help_file);
  FileStamp identity = IdentityOf(path);
  if (!help_file.empty()) {
    auto found = Viewers().find(help_file);
    if (found != Viewers().end()) {
      std::vector<Viewer>& viewers = found->second;
      ForgetEndedViewers(viewers);
      for (const Viewer& viewer : viewers) {
        if (viewer.file == identity) {
          if (Raiser()) Raiser()(viewer.pid);
          return TRUE;
        }
      }
      for (const Viewer& viewer : viewers) EndViewer(viewer);
      viewers.clear();
    }
  }
  return StartViewer(help_file, path, identity);
}

void QuitViewers(std::string_view help_file) {
  auto found = Viewers().find(help_file);
  if (found == Viewers().end()) return;
  for (const Viewer& viewer : found->second) EndViewer(viewer);
  Viewers().erase(found);
}

// The words a program is started with. Notepad took its whole command tail
// as one file name, so a folder with blanks in it stays one argument there.
std::vector<std::string> ProgramWords(std::string_view command_line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command_line.size() && IsBlank(command_line[at])) ++at;
  if (at == command_line.size()) return words;
  words.push_back(ReadWord(command_line, at));
  if (!IsNotepad(words[0])) return SplitCommandLine(command_line);
  size_t first = command_line.find_first_not_of(" \t", at);
  if (first == std::string_view::npos) return words;
  size_t last = command_line.find_last_not_of(" \t");
  words.emplace_back(command_line.substr(first, last - first + 1));
  return words;
}

}  // namespace

std::string RunningProgramFolder() {
  std::string path(4096, '\0');
  ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<size_t>(size) >= path.size()) return "";
  path.resize(static_cast<size_t>(size));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> words;
  size_t at = 0;
  for (;;) {
    while (at < command_line.size() && IsBlank(command_line[at])) ++at;
    if (at == command_line.size()) break;
    words.push_back(ReadWord(command_line, at));
  }
  return words;
}

UINT StartProgram(std::string_view command_line, int show) {
  std::vector<std::string> words = ProgramWords(command_line);
  if (words.empty()) {
    WriteErrorLine("cannot start program: (empty command line)");
    return kFileNotFound;
  }
  std::string named = words[0];
  Program program = FindProgramFor(words);
  int error = program.error;
  if (!program.path.empty()) {
    words[0] = program.name;
    Spawned spawned = SpawnDetached(program.path, std::move(words), show);
    if (spawned.pid >= 0) return kStarted;
    error = spawned.error;
  }
  WriteErrorLine("cannot start program: " + named, error);
  return kFileNotFound;
}

BOOL ShowHelpFile(std::string_view help_file, UINT command) {
  if (command == HELP_INDEX) return ShowViewer(help_file);
  if (command == HELP_QUIT) {
    QuitViewers(help_file);
    return TRUE;
  }
  return FALSE;
}

std::vector<std::string> HelpFileFolders() {
  std::vector<std::string> folders = {CurrentDirectory()};
  // The help files installed with the program: share/quillmark/ beside its
  // bin/ (or app/ in the build tree). The program's folder has its links
  // resolved already, so its parent is the last part taken off.
  std::string program = RunningProgramFolder();
  if (!program.empty()) {
    size_t slash = program.rfind('/');
    std::string parent = slash == std::string::npos || slash == 0 ? "" : program.substr(0, slash);
    std::string installed = parent + "/share/quillmark";
    if (installed != folders[0]) folders.push_back(installed);
  }
  return folders;
}

void SetWindowRaiser(WindowRaiser raiser) { Raiser() = std::move(raiser); }
