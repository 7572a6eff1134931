// Environment variables and temporary folders for tests, the same way on
// POSIX systems and on Windows (whose C library has neither setenv nor
// mkdtemp).
#ifndef SEGMENTER_TESTS_SUPPORT_ENVIRONMENT_H_
#define SEGMENTER_TESTS_SUPPORT_ENVIRONMENT_H_

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

inline void set_env(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void unset_env(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// A new empty folder whose name starts with `prefix`; "" when none could be
// made.
inline std::string make_temp_folder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = prefix + std::to_string(random() % 1000000000);
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return path;
  }
  return "";
}

}  // namespace test_support

#endif  // SEGMENTER_TESTS_SUPPORT_ENVIRONMENT_H_
