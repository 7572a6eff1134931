/*
 * Runs a built program with its three standard streams tied to temporary files, then reads the
 * results back from those files. run_program puts the launcher's words before the program's path
 * and leaves the start and the wait to run_with_files, which has one version for Windows and one
 * for POSIX. Files instead of pipes mean that a program with much output cannot block on a full
 * pipe while the test waits for its exit.
 */
#include "tests/support/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace {

// The command that runs the build's programs on this machine (empty for a
// native build); written by the build as a list of string literals.
const char* const launcher[] = {
#include "program_launcher.inc"
    nullptr};

}  // namespace

#if defined(_WIN32)

namespace {

std::string new_temp_path() {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns 0 on failure and the needed size when the buffer is too small. With 0 as
  // its number, GetTempFileNameA also creates the file, which reserves the name.
  if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "seg", 0, path) == 0) {
    ADD_FAILURE() << "no temporary file";
    return "seg_test_temp";
  }
  return path;
}

// One argument as the C runtime's command-line parser reads it back.
void append_quoted(std::string* line, const std::string& argument) {
  if (!line->empty()) *line += ' ';
  // An empty argument needs quotes, or it would vanish from the line. Backslashes alone need none,
  // as they are literal unless a quote follows.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    *line += argument;
    return;
  }
  *line += '"';
  // Length of the current run of backslashes, held back until the next character shows how to
  // write it: one before a quote becomes 2 * 1 + 1 = 3, one before a letter stays 1.
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote, which gets one of its own.
    line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    *line += c;
  }
  // The closing quote comes next, so a trailing run is doubled; otherwise its last backslash would
  // escape that quote.
  line->append(2 * backslashes, '\\');
  *line += '"';
}

HANDLE open_inheritable(const std::string& path, bool write) {
  // TRUE makes the handle inheritable, without which the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int run_with_files(const std::vector<std::string>& command, const TempFile& in, const TempFile& out,
                   const TempFile& err) {
  std::string line;
  for (const std::string& word : command) append_quoted(&line, word);
  // The path passed on its own gets backslashes; the command line keeps the word as it was given.
  std::string program = command.front();
  for (char& c : program)
    if (c == '/') c = '\\';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open_inheritable(in.path(), false);
  startup.hStdOutput = open_inheritable(out.path(), true);
  startup.hStdError = open_inheritable(err.path(), true);
  PROCESS_INFORMATION process{};
  int status = -1;
  if (startup.hStdInput != INVALID_HANDLE_VALUE && startup.hStdOutput != INVALID_HANDLE_VALUE &&
      startup.hStdError != INVALID_HANDLE_VALUE &&
      CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    // The exit code is final only once the process has ended; before that the call reports it as
    // still active.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Closed whether or not the start succeeded. They were opened without delete sharing, so an open
  // one would keep TempFile from removing its file.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return status;
}

constexpr const char* program_suffix = ".exe";

}  // namespace

#else

extern char** environ;

namespace {

std::string new_temp_path() {
  std::string path = ::testing::TempDir() + "seg_test_XXXXXX";
  // mkstemp fills in the six X in place, hence the writable data(), and creates the file.
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file in " << ::testing::TempDir();
    return path;
  }
  close(fd);
  return path;
}

int run_with_files(const std::vector<std::string>& command, const TempFile& in, const TempFile& out,
                   const TempFile& err) {
  std::vector<char*> argv;
  // The pointers borrow the strings of command, which must stay unchanged until the spawn returns.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child, so the test's own streams stay as they are. The files exist
  // already, which is why O_CREAT is not needed.
  posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of setting errno.
  if (spawned != 0) return -1;
  int raw = 0;
  if (waitpid(child, &raw, 0) != child) return -1;
  // A program that exits with 3 gives 3; one ended by a signal has no exit status and gives -1.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

constexpr const char* program_suffix = "";

}  // namespace

#endif

TempFile::TempFile(std::string_view bytes) : path_(new_temp_path()) {
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // constructor returns.
  std::ofstream(path_, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string TempFile::read() const {
  std::ifstream file(path_, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

ProgramRun run_program(const std::string& name, const std::vector<std::string>& arguments,
                       std::string_view input) {
  // The end minus one leaves out the closing null. For a native build this makes an empty vector,
  // and the program itself becomes the first word.
  std::vector<std::string> command(std::begin(launcher), std::end(launcher) - 1);
  command.push_back(std::string(SEG_TOOL_DIR) + "/" + name + program_suffix);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const TempFile in(input);
  const TempFile out;
  const TempFile err;
  ProgramRun run;
  // The child has ended when this returns, so the files read next are complete; they are removed
  // when the function returns.
  run.status = run_with_files(command, in, out, err);
  run.output = out.read();
  run.errors = err.read();
  return run;
}

bool programs_start_directly() { return launcher[0] == nullptr; }
