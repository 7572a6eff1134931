# The Python package's own files beside the module in the build tree: its
# submodules, type stubs and version, and the target that builds everything
# a wheel bundles (the build backend of pyproject.toml asks for it).
file(GLOB seg_python_package_files CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/segmenter/*.py ${CMAKE_CURRENT_LIST_DIR}/segmenter/*.pyi
     ${CMAKE_CURRENT_LIST_DIR}/segmenter/py.typed)
set(seg_python_package_built ${seg_python_dir}/_version.py)
foreach(file ${seg_python_package_files})
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "^(__init__|_location)[.]py$")
    configure_file(${file} ${seg_python_dir}/${name} COPYONLY)
    list(APPEND seg_python_package_built ${seg_python_dir}/${name})
  endif()
endforeach()
file(CONFIGURE OUTPUT ${seg_python_dir}/_version.py CONTENT
"\"\"\"The package's version, written by the build from the project's.\"\"\"
__version__ = \"${PROJECT_VERSION}\"
")
# The installation takes them too (cmake/Install.cmake).
set(seg_python_package_built ${seg_python_package_built} PARENT_SCOPE)

add_custom_target(seg_python_package)
add_dependencies(seg_python_package segmenter seg_tokenizer seg_morphology segmenter_text)
