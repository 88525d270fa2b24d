# The DOS programs: compiled by the machine's g++ for real mode (-m16) and
# linked by GNU ld through platform/dos/dos.ld straight into MZ executables in
# ${CMAKE_BINARY_DIR}/dos. Nothing of the host's C or C++ library goes in.

set(DOS_STARTUP_SOURCE ${CMAKE_SOURCE_DIR}/platform/dos/start.S)
set(DOS_PLATFORM_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/dos/call_interrupt.S
  ${CMAKE_SOURCE_DIR}/platform/dos/runtime.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_system.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_memory.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_files.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_directory.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_process.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_screen.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_program_exec.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_video.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_video_hardware.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_speaker.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_file_sharing.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_environment.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/critical_error_guard.S
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_critical_error.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/ctrl_break_catch.S
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_ctrl_break.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_process_services.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/dos_memory_chain.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/stack_use.cpp
)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)

# 386 real-mode code: 32-bit operands and addresses under 16-bit segments.
# The build type's flags (-O2 -g) come before these, so -Os wins; -g only
# fills sections the linker script discards. The frame pointer and 16-byte
# stack alignment cost bytes and buy nothing here.
set(DOS_CXX_FLAGS
  -m16 -march=i386 -Os
  -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics
  -fomit-frame-pointer -mpreferred-stack-boundary=2
  -Wall -Wextra
)
set(DOS_ASM_FLAGS -m16)

function(dos_compile_settings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>
    $<$<COMPILE_LANGUAGE:ASM>:${DOS_ASM_FLAGS}>)
  target_compile_definitions(${target} PRIVATE TARGET_DOS)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# The platform layer is compiled once, as a library: ld's binary output
# cannot drop unused sections, but it takes from a library only the files a
# program calls into. Start-up is referenced by nothing and joins every
# program as an object.
add_library(dos_startup OBJECT ${DOS_STARTUP_SOURCE})
dos_compile_settings(dos_startup)
add_library(dos_platform STATIC ${DOS_PLATFORM_SOURCES})
dos_compile_settings(dos_platform)

# add_dos_program(target OUTPUT.EXE sources...): the program's sources plus
# the DOS platform, linked into ${CMAKE_BINARY_DIR}/dos/OUTPUT.EXE with a
# link map OUTPUT.map beside it. After each link the size of the file and
# the memory the program keeps after start-up are printed.
function(add_dos_program target outputName)
  add_executable(${target} ${ARGN} $<TARGET_OBJECTS:dos_startup>)
  dos_compile_settings(${target})
  target_link_libraries(${target} PRIVATE dos_platform)
  get_filename_component(baseName ${outputName} NAME_WE)
  set(mapFile ${DOS_OUTPUT_DIR}/${baseName}.map)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${outputName}
    SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
    LINK_DEPENDS ${DOS_LINKER_SCRIPT})
  # g++ only drives ld here: no start files, no libraries, no PIE.
  target_link_options(${target} PRIVATE
    -m16 -nostdlib -static -no-pie
    -Wl,-T,${DOS_LINKER_SCRIPT}
    -Wl,--build-id=none
    -Wl,--orphan-handling=error
    -Wl,-Map,${mapFile})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DMAP=${mapFile}
            -P ${CMAKE_SOURCE_DIR}/cmake/dos_program_size.cmake
    VERBATIM)
endfunction()

# GORAX.EXE, once the extractor's sources are there.
if(EXISTS ${CMAKE_SOURCE_DIR}/extractor/gorax.cpp)
  add_dos_program(gorax_exe GORAX.EXE ${COMMON_SOURCES} ${CONSOLE_SOURCES} ${EXTRACTOR_SOURCES})
endif()
