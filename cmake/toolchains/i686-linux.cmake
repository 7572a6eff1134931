# 32-bit x86 Linux with Debian's cross compiler.
set(seg_target i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# A 64-bit x86 kernel runs the programs itself through the cross libraries'
# own loader, at full speed; where it cannot, qemu-user does.
set(seg_loader /usr/${seg_target}/lib/ld-linux.so.2)
execute_process(COMMAND ${seg_loader} --version RESULT_VARIABLE seg_loader_failed
                OUTPUT_QUIET ERROR_QUIET)
if(seg_loader_failed)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/${seg_target})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${seg_loader} --library-path /usr/${seg_target}/lib)
endif()
