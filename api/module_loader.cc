#include "api/module_loader.h"

#if defined(_WIN32)

#include <windows.h>

#include <cstring>
#include <iterator>

namespace {

// Writes the full path of the module that holds this code into `path` and
// returns the length of its folder part, separator included; 0 when unknown.
size_t own_folder(wchar_t* path, DWORD capacity) {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&own_folder), &self)) {
    return 0;
  }
  DWORD length = GetModuleFileNameW(self, path, capacity);
  if (length == 0 || length >= capacity) return 0;  // failed or cut short
  while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') --length;
  return length;
}

HMODULE load_quietly(const wchar_t* path, const char* name, DWORD flags) {
  // No error box for a damaged file: a host may run without a desktop.
  DWORD previous_mode = 0;
  const bool mode_set =
      SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  HMODULE module =
      path != nullptr ? LoadLibraryExW(path, nullptr, flags) : LoadLibraryExA(name, nullptr, flags);
  if (mode_set) SetThreadErrorMode(previous_mode, nullptr);
  return module;
}

}  // namespace

void* module_load(const char* name) noexcept {
  wchar_t path[4096];
  const size_t folder = own_folder(path, static_cast<DWORD>(std::size(path)));
  const size_t name_length = std::strlen(name);
  if (folder > 0 && folder + name_length < std::size(path)) {
    // The name is ASCII, so each byte is its own UTF-16 unit.
    for (size_t i = 0; i <= name_length; ++i)
      path[folder + i] = static_cast<unsigned char>(name[i]);
    // The module's own imports resolve from its folder and the system's.
    if (HMODULE module = load_quietly(
            path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      return module;
    }
  }
  // The program's folder, the system folder and the folders the host added
  // with AddDllDirectory; neither the working directory nor PATH.
  return load_quietly(nullptr, name, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

void module_release(void* module) noexcept {
  if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

bool module_is_loaded(const char* name) noexcept { return GetModuleHandleA(name) != nullptr; }

#else

#include <dlfcn.h>

// A bare name makes dlopen search the run paths, LD_LIBRARY_PATH and the
// system's folders, never the working directory.
void* module_load(const char* name) noexcept { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void module_release(void* module) noexcept {
  if (module != nullptr) dlclose(module);
}

bool module_is_loaded(const char* name) noexcept {
  void* module = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return false;
  dlclose(module);  // NOLOAD still counted a reference
  return true;
}

#endif
