# Profile-guided optimisation (SEG_PGO). The build first builds an
# instrumented copy of the project in pgo-training/, runs its training
# program over the sample texts, and then compiles every source of this build
# with the profile that the run wrote: the compiler then knows which branches
# prose takes, which lays out the tokenizer, the morphology and the
# verification (code without one hot loop) far better. GCC only, and only on
# a build that can run what it builds.
#
# The two builds compile the same sources with the same flags; the profile's
# file names are those of the objects relative to each build's own
# directory, so the profile of one fits the other.

if(SEG_PGO_PROFILE_OUT)
  # The instrumented build, run by the one below.
  add_compile_options(-fprofile-generate=${SEG_PGO_PROFILE_OUT}
                      -fprofile-prefix-path=${PROJECT_BINARY_DIR} -fprofile-update=single)
  add_link_options(-fprofile-generate=${SEG_PGO_PROFILE_OUT})
  return()
endif()
if(NOT SEG_PGO)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CROSSCOMPILING OR SEG_SANITIZE OR SEG_FUZZ)
  message(STATUS "SEG_PGO: needs GCC and a native build without sanitizers; "
                 "building without a profile")
  return()
endif()

include(ExternalProject)
set(seg_pgo_training_dir ${PROJECT_BINARY_DIR}/pgo-training)
set(seg_pgo_profile_dir ${PROJECT_BINARY_DIR}/pgo-profile)
set(seg_pgo_trainer ${seg_pgo_training_dir}/bin/seg_profile_training)
set(seg_pgo_profile_stamp ${PROJECT_BINARY_DIR}/pgo-profile.stamp)
# The instrumented build is asked every time; it relinks the trainer only
# when a library changed, and only then does the training run again.
ExternalProject_Add(seg_pgo_training
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${seg_pgo_training_dir}
  PREFIX ${PROJECT_BINARY_DIR}/pgo-steps
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_C_FLAGS=${CMAKE_C_FLAGS}
    -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${CMAKE_INTERPROCEDURAL_OPTIMIZATION}
    -DSEG_BUILD_TESTS=OFF
    -DSEG_BUILD_BENCHMARKS=OFF
    -DSEG_PGO=OFF
    -DSEG_PGO_PROFILE_OUT=${seg_pgo_profile_dir}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${seg_pgo_training_dir} --target seg_profile_training
  BUILD_BYPRODUCTS ${seg_pgo_trainer}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(seg_pgo_samples ${PROJECT_SOURCE_DIR}/data/sample-en.txt ${PROJECT_SOURCE_DIR}/data/sample-de.txt)
# A fresh profile each time: the counts of a run add to those on disk.
add_custom_command(OUTPUT ${seg_pgo_profile_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${seg_pgo_profile_dir}
  COMMAND ${seg_pgo_trainer} ${seg_pgo_samples}
  COMMAND ${CMAKE_COMMAND} -E touch ${seg_pgo_profile_stamp}
  DEPENDS ${seg_pgo_trainer} ${seg_pgo_samples}
  COMMENT "Training the instrumented libraries on the sample texts")
add_custom_target(seg_pgo_profile DEPENDS ${seg_pgo_profile_stamp})
add_dependencies(seg_pgo_profile seg_pgo_training)

# Sources that the training never runs (the tools, the generators) have no
# profile and are compiled as without one. The transformations by profiled
# values stay off: from the short copies and clearings of prose they would
# inline memcpy and memset for small sizes, which the long ones of a long
# line then crawl through.
add_compile_options(-fprofile-use=${seg_pgo_profile_dir} -fprofile-prefix-path=${PROJECT_BINARY_DIR}
                    -fprofile-partial-training -fno-vpt -Wno-missing-profile)
set(seg_pgo_active ON)

# Makes every compiled target of the directory `dir` and those below it wait
# for the profile, and compile again when it changes.
function(seg_pgo_wait_for_training dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    add_dependencies(${target} seg_pgo_profile)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp)$")
    list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
    if(sources)
      set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
                   ${seg_pgo_profile_stamp})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    seg_pgo_wait_for_training(${subdirectory})
  endforeach()
endfunction()
