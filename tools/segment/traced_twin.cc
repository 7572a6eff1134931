#include "tools/segment/traced_twin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "tools/segment/options.h"

namespace segment_tool {

bool has_trace_hooks() {
#if defined(SEGMENTER_TRACE)
  return true;
#else
  return false;
#endif
}

#if defined(_WIN32)

// Windows has no exec that keeps the process, so there both programs are
// built over the traced core and no run is handed over.
int run_traced_twin(char**) {
  std::fprintf(stderr, "segment: --trace and --explain need the traced build\n");
  return exit_usage;
}

#else

namespace {

// The folder of this program's own file: never a lookup through PATH, so
// that nothing in the environment chooses which program runs.
std::string own_folder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  path.resize(static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int run_traced_twin(char** argv) {
  const std::string folder = own_folder();
  if (folder.empty()) {
    std::fprintf(stderr, "segment: --trace and --explain: cannot find where segment lies\n");
    return exit_usage;
  }
  // Beside the tool in the build tree; in an installed tree, in libexec.
#if defined(SEG_BIN_TO_TWIN)
  const std::string installed = folder + "/" SEG_BIN_TO_TWIN "/segment-trace";
#else
  const std::string installed = folder + "/segment-trace";
#endif
  const std::string places[] = {folder + "/segment-trace", installed};
  int error = ENOENT;
  for (const std::string& place : places) {
    execv(place.c_str(), argv);
    if (errno != ENOENT) error = errno;
  }
  std::fprintf(stderr, "segment: --trace and --explain need segment-trace: %s\n",
               std::strerror(error));
  return exit_usage;
}

#endif

}  // namespace segment_tool
