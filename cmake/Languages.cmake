# The one list of languages, lang/languages.inc, as the build reads it:
# SEG_LANGUAGES holds NAME:ENGLISH_NAME:CODE for each of its lines ("fr:french:26226").
set(SEG_LANGUAGES)
file(STRINGS ${PROJECT_SOURCE_DIR}/lang/languages.inc seg_language_lines
     REGEX "^SEG_LANGUAGE_NAME\\(")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/lang/languages.inc)
foreach(line ${seg_language_lines})
  string(REGEX REPLACE "^SEG_LANGUAGE_NAME\\(([a-z]+), *([a-z]+), *([0-9]+)\\).*" "\\1:\\2:\\3"
         entry "${line}")
  list(APPEND SEG_LANGUAGES ${entry})
endforeach()
