// The WebAssembly build links the morphology in: there are no modules to
// load, and the handle holds none.
#include "api/module_loader.h"

void* module_load(const char* /*name*/) noexcept { return nullptr; }

void module_release(void* /*module*/) noexcept {}

bool module_is_loaded(const char* /*name*/) noexcept { return false; }
