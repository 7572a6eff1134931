// Loading the morphology module by its file name: the one place where the
// platforms differ in how a module is found, held and released.
#ifndef SEGMENTER_API_MODULE_LOADER_H_
#define SEGMENTER_API_MODULE_LOADER_H_

// Loads the module with the bare file name `name` and returns a reference
// that module_release gives back, or null when it cannot be loaded. The
// current working directory is never searched, so that no file planted there
// is run. On Windows the module is looked for beside the module that holds
// this code (the segmenter DLL), then in the program's folder and the system
// folder; elsewhere the dynamic loader's library paths decide.
void* module_load(const char* name) noexcept;

// Gives back a reference from module_load; the module is unloaded with the
// last one.
void module_release(void* module) noexcept;

// Whether a module with the bare file name `name` is loaded in this process,
// without loading it or holding it.
bool module_is_loaded(const char* name) noexcept;

#endif  // SEGMENTER_API_MODULE_LOADER_H_
