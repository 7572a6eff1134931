# Shared by the Linux cross builds: set seg_target (the GNU triplet) and
# CMAKE_SYSTEM_PROCESSOR, then include this file. The cross compilers are
# Debian's; their libraries live in /usr/<triplet>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${seg_target}-gcc)
set(CMAKE_CXX_COMPILER ${seg_target}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${seg_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
