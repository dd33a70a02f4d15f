/*
 * Starts a second copy of the running executable with the given arguments, waits for it up to a
 * timeout, and returns how it ended along with its combined output. runThisProgram takes a fresh
 * log name and temporary folder from the run's private folder. It calls a platform-specific
 * runAndWait, which spawns the child with standard output and error sent to that log, and with
 * TMP/TEMP or TMPDIR pointed at the folder. It then reads the log, and a scoped cleanup removes
 * both. On POSIX the child gets its own process group and the parent's pid in an environment
 * variable, which endWithParentProcess checks in the child.
 */
#include "host/validate/child_process.h"

#include "host/loader/checked_file.h"
#include "host/loader/private_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace tarvex::validate {
namespace {

namespace fs = std::filesystem;

// The child learns its parent's id from here, to end at once if the parent is already gone.
constexpr char kParentVariable[] = "TARVEX_VALIDATE_PARENT";

std::string readWhole(const fs::path &file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

#ifdef _WIN32
std::wstring quoted(const std::string &argument) {
  // The quoting rules of CommandLineToArgvW: backslashes double only before a quote.
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t letter : fs::path(argument).wstring()) {
    if (letter == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(letter == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += letter;
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

std::wstring thisProgram() {
  std::wstring path(32768, L'\0');
  // GetModuleFileNameW returns the number of characters written, without the terminator, so the
  // resize trims the buffer to the path; on failure it returns 0 and the path is empty.
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// Sets an environment variable for the children started while it lives.
class ChildEnvironment {
public:
  // Keeps the old value only when one existed and fit the buffer; the destructor then restores it,
  // or deletes the variable by passing nullptr.
  ChildEnvironment(const wchar_t *name, const fs::path &value) : name_(name) {
    std::wstring old(32768, L'\0');
    const DWORD size = GetEnvironmentVariableW(name, old.data(), static_cast<DWORD>(old.size()));
    if (size > 0 && size < old.size()) {
      old.resize(size);
      old_ = old;
    }
    SetEnvironmentVariableW(name, value.wstring().c_str());
  }
  ~ChildEnvironment() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
  const wchar_t *name_;
  std::optional<std::wstring> old_;
};

ChildEnding runAndWait(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout,
                       const fs::path &output, const fs::path &temporaryFolder) {
  const std::wstring program = thisProgram();
  std::wstring commandLine = quoted(fs::path(program).string());
  for (const std::string &argument : arguments) {
    commandLine += L" " + quoted(argument);
  }
  // The log handle is made inheritable, and CreateProcessW is called with bInheritHandles TRUE, so
  // the child writes to the same file through its standard handles.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileW(output.wstring().c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create " + output.string());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = file;
  startup.hStdError = file;
  PROCESS_INFORMATION child{};
  // The child inherits the environment as it stands during CreateProcessW, because no environment
  // block is passed; both variables revert when these objects leave scope at the end of the
  // function.
  const ChildEnvironment tmp(L"TMP", temporaryFolder), temp(L"TEMP", temporaryFolder);
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &child);
  // The parent closes its copy at once; the child keeps its inherited handle.
  CloseHandle(file);
  if (!started) {
    throw std::runtime_error("cannot start a child process of " + fs::path(program).string());
  }
  ChildEnding ending;
  const DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout.count()));
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(child.hProcess, 1);
    // Waits after terminating so the exit code can be read; a timed-out child is reported with
    // code 1.
    WaitForSingleObject(child.hProcess, INFINITE);
    ending.kind = ChildEnding::Kind::TimedOut;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ending.code = code;
  // An exit code with both top bits set is an NTSTATUS error value. For example, 0xC0000005 gives
  // Crashed, while an exit code of 70 stays Exited.
  if (ending.kind != ChildEnding::Kind::TimedOut && (code & 0xC0000000u) == 0xC0000000u) {
    ending.kind = ChildEnding::Kind::Crashed;
  }
  return ending;
}
#else
// This environment, with TMPDIR set to `temporaryFolder` and the parent's id added.
std::vector<std::string> childEnvironment(const fs::path &temporaryFolder) {
  std::vector<std::string> variables;
  for (char **variable = environ; *variable != nullptr; ++variable) {
    // Drops any existing TMPDIR so the one added below is the only one; comparing 7 characters
    // includes the '=', so a variable such as TMPDIRX is kept.
    if (std::strncmp(*variable, "TMPDIR=", 7) != 0) {
      variables.emplace_back(*variable);
    }
  }
  variables.push_back("TMPDIR=" + temporaryFolder.string());
  variables.push_back(std::string(kParentVariable) + "=" + std::to_string(getpid()));
  return variables;
}

// The pointers point into `texts`, which must not be resized or destroyed while the list is used;
// the trailing nullptr ends the list as exec-style calls require.
std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> list;
  for (std::string &text : texts) {
    list.push_back(text.data());
  }
  list.push_back(nullptr);
  return list;
}

ChildEnding runAndWait(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout,
                       const fs::path &output, const fs::path &temporaryFolder) {
  // The link is resolved to the executable's path, and argv[0] is passed to posix_spawn as the
  // file to run.
  std::vector<std::string> argumentTexts{fs::read_symlink("/proc/self/exe").string()};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = childEnvironment(temporaryFolder);
  const std::vector<char *> argv = pointers(argumentTexts);
  const std::vector<char *> envp = pointers(environmentTexts);
  host::CheckedFile log = host::CheckedFile::createExclusive(output);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The log descriptor is duplicated onto the child's standard output and error; the parent closes
  // its own copy right after the spawn.
  posix_spawn_file_actions_adddup2(&actions, log.descriptor(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, log.descriptor(), STDERR_FILENO);
  // A process group of its own, which the parent ends as a whole.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // A process group of 0 makes the child's group id equal its pid, so kill(-child, ...) reaches
  // the child and everything still in its group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  // posix_spawn returns an error number instead of setting errno, so that number goes straight
  // into the system_error.
  const int failure = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  log.close();
  if (failure != 0) {
    throw std::system_error(failure, std::generic_category(), "cannot start " + argumentTexts[0]);
  }
  host::setRunningChild(child);

  ChildEnding ending;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // Polls every 2 ms instead of blocking, so the deadline can be checked; waitpid returns the
  // child's pid once it has ended.
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      // Reaps the killed child so it does not remain a zombie; a timed-out ending keeps code 0.
      waitpid(child, &status, 0);
      host::setRunningChild(0);
      ending.kind = ChildEnding::Kind::TimedOut;
      return ending;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  host::setRunningChild(0);
  kill(-child, SIGKILL); // anything the check left running in its group
  // For example, a child killed by SIGSEGV gives Crashed with code 11, and a child calling
  // exit(70) gives Exited with code 70.
  if (WIFSIGNALED(status)) {
    ending.kind = ChildEnding::Kind::Crashed;
    ending.code = static_cast<unsigned long>(WTERMSIG(status));
  } else {
    ending.code = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return ending;
}
#endif

} // namespace

// The folder is held for the whole call. Cleanup refers to the two paths declared before it, so it
// is destroyed first, while they still exist. It runs after readWhole on return, and also when
// runAndWait throws.
ChildEnding runThisProgram(const std::vector<std::string> &arguments,
                           std::chrono::milliseconds timeout) {
  const std::shared_ptr<host::PrivateFolder> folder = host::PrivateFolder::hold();
  const fs::path output = folder->newName("check", ".log");
  const fs::path temporaryFolder = folder->newName("check", "");
  fs::create_directory(temporaryFolder);
  // The child's copies and files go with its folder, however the child ended.
  struct Cleanup {
    const fs::path &output, &temporaryFolder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(output, ignored);
      fs::remove_all(temporaryFolder, ignored);
    }
  } cleanup{output, temporaryFolder};
  ChildEnding ending = runAndWait(arguments, timeout, output, temporaryFolder);
  ending.output = readWhole(output);
  return ending;
}

#ifndef _WIN32
void endWithParentProcess() {
  // Asks the kernel to send SIGKILL when the parent dies. That cannot cover a parent that died
  // before this call, so the parent id recorded in the environment is also compared with getppid;
  // after such a death getppid no longer matches it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const char *parent = std::getenv(kParentVariable);
  if (parent != nullptr && std::to_string(getppid()) != parent) {
    // _Exit ends the process without running atexit handlers.
    std::_Exit(1);
  }
}
#endif

} // namespace tarvex::validate
