# The DOS toolchain: the machine's g++ compiles for real mode (-m16), and
# GNU ld links straight into MZ executables in ${DOS_OUTPUT_DIR}, through the
# linker script that the platform's library dos_platform names (its property
# DOS_LINKER_SCRIPT; see platform/CMakeLists.txt). Nothing of the host's C or
# C++ library goes in.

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

# add_dos_library(name sources...): DOS objects compiled once, as a static
# library over the platform. ld's binary output cannot drop unused sections,
# but it takes from a library only the objects a program calls into, so a
# program gets no code it does not use.
function(add_dos_library name)
  add_library(${name} STATIC ${ARGN})
  dos_compile_settings(${name})
  target_link_libraries(${name} PUBLIC dos_platform)
endfunction()

# add_dos_program(target OUTPUT.EXE sources...): the program's sources, the
# platform's start-up and the platform library (more libraries with
# target_link_libraries), linked into ${DOS_OUTPUT_DIR}/OUTPUT.EXE with a
# link map OUTPUT.map beside it. After each link the size of the file and
# the memory the program keeps after start-up are printed.
function(add_dos_program target outputName)
  get_target_property(linkerScript dos_platform DOS_LINKER_SCRIPT)
  add_executable(${target} ${ARGN} $<TARGET_OBJECTS:dos_startup>)
  dos_compile_settings(${target})
  target_link_libraries(${target} PRIVATE dos_platform)
  get_filename_component(baseName ${outputName} NAME_WE)
  set(mapFile ${DOS_OUTPUT_DIR}/${baseName}.map)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${outputName}
    SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
    LINK_DEPENDS ${linkerScript})
  # g++ only drives ld here: no start files, no libraries, no PIE.
  target_link_options(${target} PRIVATE
    -m16 -nostdlib -static -no-pie
    -Wl,-T,${linkerScript}
    -Wl,--build-id=none
    -Wl,--orphan-handling=error
    -Wl,-Map,${mapFile})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DMAP=${mapFile}
            -P ${CMAKE_SOURCE_DIR}/cmake/dos_program_size.cmake
    VERBATIM)
endfunction()

# add_flat_dos_program(target OUTPUT.COM linker-script sources...): assembly
# without our start-up or platform, linked flat by its own linker script
# into ${DOS_OUTPUT_DIR}/OUTPUT.COM.
function(add_flat_dos_program target outputName linkerScript)
  add_executable(${target} ${ARGN})
  target_compile_options(${target} PRIVATE ${DOS_ASM_FLAGS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${outputName}
    SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
    LINK_DEPENDS ${linkerScript})
  target_link_options(${target} PRIVATE
    -m16 -nostdlib -static -no-pie
    -Wl,-T,${linkerScript}
    -Wl,--build-id=none)
endfunction()
