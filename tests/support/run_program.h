// Running the project's built programs from a test, and the temporary files
// that takes: the one place where the platforms differ in how.
#ifndef SEGMENTER_TESTS_SUPPORT_RUN_PROGRAM_H_
#define SEGMENTER_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <string>
#include <string_view>
#include <vector>

// A file of its own in the temporary folder, holding `bytes`; removed with
// the object. ctest runs tests side by side, so no name is shared.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes = {});
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  std::string read() const;  // the file's bytes as they are now

 private:
  std::string path_;
};

struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not run or exit
  std::string output;  // standard output, byte for byte
  std::string errors;  // standard error
};

// Runs the built program `name` (from SEG_TOOL_DIR, without a suffix) with
// `arguments`, each passed as it is, and `input` on standard input. A cross
// build's programs run the way the tests do: through its emulator or loader.
ProgramRun run_program(const std::string& name, const std::vector<std::string>& arguments,
                       std::string_view input = {});

// Whether the build's programs start by themselves, without an emulator or
// loader in front: what a test needs that starts its own program again.
bool programs_start_directly();

#endif  // SEGMENTER_TESTS_SUPPORT_RUN_PROGRAM_H_
