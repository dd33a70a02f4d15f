#include "host/validate/child_process.h"

#include "host/loader/process_id.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace tarvex::validate {
namespace {

namespace fs = std::filesystem;

fs::path outputFile() {
  static std::atomic<unsigned> counter{0};
  return fs::temp_directory_path() /
         ("tarvex-validate-" + std::to_string(host::currentProcessId()) + "-" +
          std::to_string(counter++) + ".log");
}

std::string takeOutput(const fs::path &file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  std::error_code ignored;
  fs::remove(file, ignored);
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
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

ChildEnding runAndWait(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout,
                       const fs::path &output) {
  const std::wstring program = thisProgram();
  std::wstring commandLine = quoted(fs::path(program).string());
  for (const std::string &argument : arguments) {
    commandLine += L" " + quoted(argument);
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileW(output.wstring().c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &startup, &child);
  CloseHandle(file);
  if (!started) {
    throw std::runtime_error("cannot start a child process of " + fs::path(program).string());
  }
  ChildEnding ending;
  const DWORD waited = WaitForSingleObject(child.hProcess, static_cast<DWORD>(timeout.count()));
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    ending.kind = ChildEnding::Kind::TimedOut;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  ending.code = code;
  if (ending.kind != ChildEnding::Kind::TimedOut && (code & 0xC0000000u) == 0xC0000000u) {
    ending.kind = ChildEnding::Kind::Crashed;
  }
  return ending;
}
#else
ChildEnding runAndWait(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout,
                       const fs::path &output) {
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (const std::string &argument : arguments) {
    argv.push_back(const_cast<char *>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int failure = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) {
    throw std::system_error(failure, std::generic_category(), "cannot start " + program);
  }

  ChildEnding ending;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ending.kind = ChildEnding::Kind::TimedOut;
      return ending;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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

ChildEnding runThisProgram(const std::vector<std::string> &arguments,
                           std::chrono::milliseconds timeout) {
  const fs::path output = outputFile();
  ChildEnding ending = runAndWait(arguments, timeout, output);
  ending.output = takeOutput(output);
  return ending;
}

} // namespace tarvex::validate
