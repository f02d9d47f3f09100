/*
 * Carries bytes for three printer units to host files or shell commands and reports each outcome
 * as a printer status. A unit's sink is chosen at construction but opened only by the first byte
 * sent to it, then stays open until an initialise or the destructor ends it. Once a command has
 * stopped reading, its unit answers with a time-out and starts no new command until it is
 * initialised.
 */
#include "platform/printer_port.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drive_map.h"
#include "platform/process_context.h"

// POSIX leaves declaring it to the program; glibc declares it as well
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace scrivon {
namespace {

bool IsCommand(const std::string& sink) { return !sink.empty() && sink[0] == '|'; }

// a write to a pipe whose reader has gone fails with EPIPE instead of
// killing the program: SIGPIPE is held back for the write and a signal it
// raised is taken away again
ssize_t WriteWithoutSigpipe(int fd, const void* bytes, size_t size) {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was pending before the write is not ours to take away, so it is noted first and
  // left in place.
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  const ssize_t written = write(fd, bytes, size);
  const int error = errno;
  if (written < 0 && error == EPIPE && !already_pending) {
    // The zero timeout makes this a poll: it takes the signal if it is there and never waits. It
    // must happen before the old mask returns, or the signal would be delivered then.
    const timespec no_wait{};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The caller chooses the status by errno, which sigtimedwait may have changed.
  errno = error;
  return written;
}

}  // namespace

PrinterPorts::PrinterPorts(const ProcessContext& process) {
  const std::string home = process.Env("HOME");
  for (int unit = 0; unit < kUnits; ++unit) {
    const std::string number = std::to_string(unit + 1);
    const std::string setting = process.Env("SCRIVON_LPT" + number);
    Port& port = ports_[static_cast<size_t>(unit)];
    if (IsCommand(setting)) {
      // The bar stays in the stored sink, because later calls tell a command from a file by it.
      port.sink = setting;
    } else if (!setting.empty()) {
      port.sink = HostPath(setting, process.start_directory, home);
    } else {
      port.sink = process.start_directory + "/lpt" + number + ".prn";
    }
  }
}

PrinterPorts::~PrinterPorts() {
  for (Port& port : ports_) CloseSink(port);
}

const std::string& PrinterPorts::Sink(int unit) const {
  // The result is a reference, so the empty string for a bad unit has to outlive the call.
  static const std::string kNone;
  return unit >= 0 && unit < kUnits ? ports_[static_cast<size_t>(unit)].sink : kNone;
}

uint8_t PrinterPorts::Status(int unit) const {
  return unit >= 0 && unit < kUnits ? ports_[static_cast<size_t>(unit)].status
                                    : printer_status::kTimeOut;
}

bool PrinterPorts::OpenSink(Port& port) {
  if (!IsCommand(port.sink)) {
    port.fd = open(port.sink.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return port.fd >= 0;
  }
  const std::string command = port.sink.substr(1);
  int pipe_fds[2];
  // Close-on-exec keeps the write end out of the command; if it held a copy, it would never see
  // the end of its own input. The copy made on standard input below does not carry the flag.
  if (command.empty() || pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  // the command's own output would land on the editor's screen
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  char sh[] = "sh";
  char dash_c[] = "-c";
  // argv wants writable characters, hence the local arrays and the copied string.
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's read end closed, the command's exit can leave the pipe without a reader,
  // which is what makes a later write fail with EPIPE.
  close(pipe_fds[0]);
  if (spawned != 0) {
    close(pipe_fds[1]);
    return false;
  }
  port.fd = pipe_fds[1];
  port.child = child;
  return true;
}

void PrinterPorts::CloseSink(Port& port) {
  // Closing comes before waiting, since a command that reads to the end of its input would
  // otherwise not finish. The wait polls every 10 ms for about 5 seconds, and an interrupted
  // waitpid is tried again.
  if (port.fd >= 0) close(port.fd);
  port.fd = -1;
  if (port.child > 0) {
    // a command ends once its input has; one that does not is left to run
    for (int waited_ms = 0; waited_ms < 5000; waited_ms += 10) {
      const pid_t done = waitpid(port.child, nullptr, WNOHANG);
      if (done == port.child || (done < 0 && errno != EINTR)) break;
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  port.child = -1;
}

uint8_t PrinterPorts::PrintCharacter(int unit, uint8_t byte) {
  if (unit < 0 || unit >= kUnits) return printer_status::kTimeOut;
  Port& port = ports_[static_cast<size_t>(unit)];
  // A sink that failed to open is tried again with the next byte; a command that has gone is not,
  // because that would start it afresh in the middle of a document.
  if (port.gone || (port.fd < 0 && !OpenSink(port))) {
    port.status = printer_status::kTimeOut;
    return port.status;
  }
  for (;;) {
    const ssize_t written =
        IsCommand(port.sink) ? WriteWithoutSigpipe(port.fd, &byte, 1) : write(port.fd, &byte, 1);
    if (written == 1) {
      port.status = printer_status::kReady;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == ENOSPC || errno == EDQUOT)) {
      // The descriptor stays open, so a later byte can succeed once there is space again.
      port.status = printer_status::kNotBusy | printer_status::kOutOfPaper;
    } else {
      if (written < 0 && errno == EPIPE) port.gone = true;
      port.status = printer_status::kTimeOut;
    }
    return port.status;
  }
}

uint8_t PrinterPorts::InitialisePrinter(int unit) {
  if (unit < 0 || unit >= kUnits) return printer_status::kTimeOut;
  Port& port = ports_[static_cast<size_t>(unit)];
  // Closing a file sink returns at once, but a command may hold this call up for the whole wait.
  CloseSink(port);
  port.gone = false;
  port.status = printer_status::kReady;
  return port.status;
}

}  // namespace scrivon
