/*
 * Starts a child program in a new session, with handed descriptors on fixed numbers, resource
 * limits, and the user nobody when run as root. launchChild forks; the child runs becomeChild and
 * either execs or writes errno and a message into a close-on-exec pipe. The parent reading end of
 * file learns the exec succeeded, and reading data learns why it failed. trialRun uses launchChild
 * with this process's environment and reports the first line the child wrote to its error stream,
 * or how it ended. On Windows only runsAsRoot exists, and it answers false.
 */
#include "host/isolation/child_launch.h"

#ifdef _WIN32
namespace tarvex::isolation {
bool runsAsRoot() { return false; }
} // namespace tarvex::isolation
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
extern char **environ;

#if defined(__SANITIZE_ADDRESS__)
#define TARVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_ADDRESS_SANITIZER 1
#endif
#endif

namespace tarvex::isolation {
namespace {

constexpr rlim_t kMostFileBytes = rlim_t{1} << 30;
constexpr rlim_t kMostProcesses = 256;
#ifndef TARVEX_ADDRESS_SANITIZER
constexpr rlim_t kMostAddressSpace = rlim_t{4} << 30;
#endif

// The pointers point into texts, which must outlive the list. The closing null ends the array as
// execve expects.
std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> list;
  for (std::string &text : texts) {
    list.push_back(text.data());
  }
  list.push_back(nullptr);
  return list;
}

void limit(int resource, rlim_t most) {
  const rlimit value{most, most};
  // Soft and hard limits are both set, so the child cannot raise them again; the result is not
  // checked.
  setrlimit(resource, &value);
}

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void becomeChild(const char *program, char *const *argv, char *const *envp,
                              const HandedDescriptors &handed, int nullInput, pid_t parent,
                              const Unprivileged *user, int errorPipe) {
  setsid();
  // Out of the way of the numbers they are going to, then into place.
  const int sources[] = {handed.input >= 0 ? handed.input : nullInput,
                         handed.output,
                         handed.errors,
                         handed.channel,
                         handed.callPage,
                         handed.plugin};
  int moved[6];
  for (int index = 0; index < 6; ++index) {
    // Copies go to 100 and above first, so a dup2 into 0 to 5 cannot overwrite a source that
    // already sat on one of those numbers.
    moved[index] = sources[index] < 0 ? -1 : fcntl(sources[index], F_DUPFD, 100);
  }
  const int movedNull = fcntl(nullInput, F_DUPFD, 100);
  // The report goes to 110 or above and stays close-on-exec, so a successful execve closes it and
  // the parent sees end of file.
  const int errorReport = fcntl(errorPipe, F_DUPFD_CLOEXEC, 110);
  for (int index = 0; index < 6; ++index) {
    if (moved[index] >= 0) {
      dup2(moved[index], index);
    } else if (index >= 1 && index <= 2) {
      dup2(movedNull, index);
    }
  }
  // Every other descriptor of the parent, except the one that reports a failed exec.
  for (int descriptor = 6; descriptor < 1024; ++descriptor) {
    if (descriptor != errorReport) {
      close(descriptor);
    }
  }
  // Descriptors from 1024 up are closed by the close_range system call, started at 1024 so the
  // report is kept.
  syscall(SYS_close_range, 1024u, ~0u, 0u);
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_FSIZE, kMostFileBytes);
  limit(RLIMIT_NPROC, kMostProcesses);
#ifndef TARVEX_ADDRESS_SANITIZER
  limit(RLIMIT_AS, kMostAddressSpace);
#endif
  const char *failure = nullptr;
  // Groups and the group id are dropped while still root, then the user id. If setuid(0) still
  // succeeds, root could be regained, so that counts as failure.
  if (user != nullptr && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 ||
                          setuid(user->uid) != 0 || setuid(0) == 0)) {
    failure = "cannot become the user nobody";
  }
  if (failure == nullptr) {
    // If the parent died before prctl, no signal would come; comparing getppid with the parent's
    // pid catches that and exits.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
      _exit(127);
    }
    execve(program, argv, envp);
    failure = "cannot start the child program";
  }
  const int error = errno;
  // The report is errno first, then the message, and the parent reads them in that order.
  [[maybe_unused]] ssize_t written = write(errorReport, &error, sizeof(error));
  written = write(errorReport, failure, std::strlen(failure));
  _exit(127);
}

} // namespace

bool runsAsRoot() { return geteuid() == 0; }

Unprivileged nobody() {
  const passwd *user = getpwnam("nobody");
  if (user == nullptr) {
    throw std::runtime_error("started as root, and there is no user 'nobody' to run checks as");
  }
  return {user->pw_uid, user->pw_gid};
}

int launchChild(const std::vector<std::string> &command, const HandedDescriptors &handed,
                const std::vector<std::string> &environment) {
  std::vector<std::string> argumentTexts = command;
  std::vector<std::string> environmentTexts = environment;
  const std::vector<char *> argv = pointers(argumentTexts);
  const std::vector<char *> envp = pointers(environmentTexts);
  Unprivileged user{};
  // Whether to drop, and to whom, is settled before forking, since the child may make only
  // async-signal-safe calls.
  const bool dropping = runsAsRoot();
  if (dropping) {
    user = nobody();
  }
  const int nullInput = open("/dev/null", O_RDWR | O_CLOEXEC);
  int errorPipe[2];
  if (nullInput < 0 || pipe2(errorPipe, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot start a child process");
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    close(errorPipe[0]);
    becomeChild(argv[0], argv.data(), envp.data(), handed, nullInput, parent,
                dropping ? &user : nullptr, errorPipe[1]);
  }
  // errno is saved before the closes can change it.
  const int forkError = errno;
  close(nullInput);
  close(errorPipe[1]);
  if (child < 0) {
    close(errorPipe[0]);
    throw std::system_error(forkError, std::generic_category(), "cannot start a child process");
  }
  int error = 0;
  char reason[128] = "";
  // read returns 0 when exec succeeded and the report closed. Any bytes mean failure, and the
  // child is reaped before the throw.
  const ssize_t got = read(errorPipe[0], &error, sizeof(error));
  const ssize_t reasonSize = got > 0 ? read(errorPipe[0], reason, sizeof(reason) - 1) : 0;
  close(errorPipe[0]);
  if (got > 0) {
    waitpid(child, nullptr, 0);
    reason[reasonSize > 0 ? reasonSize : 0] = '\0';
    throw std::system_error(error, std::generic_category(), std::string(reason) + " " + argv[0]);
  }
  return child;
}

std::string trialRun(const std::vector<std::string> &command) {
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    return std::strerror(errno);
  }
  HandedDescriptors handed;
  handed.errors = errors[1];
  pid_t child = 0;
  try {
    std::vector<std::string> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
      environment.emplace_back(*variable);
    }
    child = launchChild(command, handed, environment);
  } catch (const std::exception &failure) {
    close(errors[0]);
    close(errors[1]);
    return failure.what();
  }
  close(errors[1]);
  std::string said;
  char buffer[512];
  // Reading stops at end of file or once 4096 bytes are gathered, so said may run up to 511 bytes
  // past that.
  for (ssize_t size; said.size() < 4096 && (size = read(errors[0], buffer, sizeof(buffer))) > 0;) {
    said.append(buffer, static_cast<std::size_t>(size));
  }
  close(errors[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return {};
  }
  // Only the first line is reported. With nothing said, the exit status or signal is described
  // instead.
  said = said.substr(0, said.find('\n'));
  return !said.empty()       ? said
         : WIFEXITED(status) ? "it ended with status " + std::to_string(WEXITSTATUS(status))
                             : "it ended by signal " + std::to_string(WTERMSIG(status));
}

} // namespace tarvex::isolation
#endif
