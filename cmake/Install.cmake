# What `cmake --install` puts under the prefix, laid out as a Debian library:
# the public headers under include/segmenter/, the libraries (the segmenter,
# its tokenizer and morphology, and the text library over them) with versioned
# sonames (the morphology module keeps the file name that init_segmenter
# loads, beside the others), pkg-config files, a CMake package, the segment
# program with its manual page, the Python module, the licence and notices.
# Installed binaries find the libraries through their RUNPATH.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SEG_ABI_VERSION 1)
set_target_properties(segmenter seg_tokenizer segmenter_text PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${SEG_ABI_VERSION})
set_target_properties(segmenter PROPERTIES EXPORT_NAME segmenter)
set_target_properties(segmenter_text PROPERTIES EXPORT_NAME text)
set_target_properties(seg_tokenizer PROPERTIES EXPORT_NAME tokenizer)
set_target_properties(seg_morphology PROPERTIES EXPORT_NAME morphology)
foreach(target segmenter seg_tokenizer seg_morphology segmenter_text)
  target_include_directories(${target} INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# The path from one folder under the prefix to another, for $ORIGIN and
# ${pcfiledir}; the prefix itself may change at install time.
function(seg_relative_path variable from to)
  file(RELATIVE_PATH path /prefix/${from} /prefix/${to})
  string(REGEX REPLACE "/$" "" path "${path}")
  if(path STREQUAL "")
    set(path .)
  endif()
  set(${variable} ${path} PARENT_SCOPE)
endfunction()

seg_relative_path(seg_bin_to_lib ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR})
set_target_properties(segment PROPERTIES INSTALL_RPATH "$ORIGIN/${seg_bin_to_lib}")

install(TARGETS segmenter seg_tokenizer seg_morphology segmenter_text segmenter_cpp
  EXPORT SegmenterTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS segment RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where segment looks for its twin with the traced core (--trace, --explain)
# when it is not beside it, as in the build tree.
if(TARGET segment-trace)
  install(TARGETS segment-trace RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/segmenter)
  seg_relative_path(seg_bin_to_twin ${CMAKE_INSTALL_BINDIR}
                    ${CMAKE_INSTALL_LIBEXECDIR}/segmenter)
  seg_relative_path(seg_twin_to_lib ${CMAKE_INSTALL_LIBEXECDIR}/segmenter ${CMAKE_INSTALL_LIBDIR})
  target_compile_definitions(segment PRIVATE SEG_BIN_TO_TWIN="${seg_bin_to_twin}")
  set_target_properties(segment-trace PROPERTIES INSTALL_RPATH "$ORIGIN/${seg_twin_to_lib}")
endif()
install(DIRECTORY ${PROJECT_BINARY_DIR}/include/segmenter
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package.
set(seg_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Segmenter)
install(EXPORT SegmenterTargets NAMESPACE Segmenter:: DESTINATION ${seg_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SegmenterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/SegmenterConfig.cmake INSTALL_DESTINATION ${seg_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/SegmenterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/SegmenterConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/SegmenterConfigVersion.cmake
        DESTINATION ${seg_cmake_dir})

# pkg-config files, relocatable through ${pcfiledir}.
seg_relative_path(seg_pc_to_prefix ${CMAKE_INSTALL_LIBDIR}/pkgconfig "")
foreach(name segmenter segmenter-tokenizer segmenter-morphology segmenter-text)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${name}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in
                 @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
                INPUT ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc.in)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/doc/segment.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Python module, into the prefix's site-packages (dist-packages where
# the system's python3 reads those, as Debian's does); it finds the
# libraries relative to its own folder.
execute_process(
  COMMAND ${Python3_EXECUTABLE} -c
    "import site, sysconfig; p = sysconfig.get_path('purelib', 'posix_prefix', {'base': '/prefix', 'platbase': '/prefix'})[8:]; print(p.replace('site-packages', 'dist-packages') if any(d.endswith('dist-packages') for d in site.getsitepackages()) else p)"
  OUTPUT_VARIABLE seg_default_python_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(SEG_PYTHON_INSTALL_DIR ${seg_default_python_dir} CACHE STRING
    "Where under the prefix the Python module goes")
seg_relative_path(seg_python_to_lib ${SEG_PYTHON_INSTALL_DIR}/segmenter ${CMAKE_INSTALL_LIBDIR})
seg_python_location(${PROJECT_BINARY_DIR}/python-install/_location.py ${seg_python_to_lib})
set(seg_built_python_dir ${PROJECT_BINARY_DIR}/python/segmenter)
install(FILES ${seg_built_python_dir}/__init__.py ${PROJECT_BINARY_DIR}/python-install/_location.py
              ${seg_python_package_built}
        DESTINATION ${SEG_PYTHON_INSTALL_DIR}/segmenter)
