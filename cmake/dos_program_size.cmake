# Prints what a DOS program costs: bytes on disk and the paragraphs its
# block keeps after start-up (the linker's ProgramParagraphs, from the map).
# cmake -DPROGRAM=X.EXE -DMAP=X.map -P dos_program_size.cmake
file(SIZE ${PROGRAM} bytes)
file(STRINGS ${MAP} line REGEX "0x[0-9a-f]+ +ProgramParagraphs = ")
string(REGEX MATCH "0x[0-9a-f]+" paragraphs "${line}")
math(EXPR paragraphs "${paragraphs}")
math(EXPR memory "${paragraphs} * 16")
get_filename_component(name ${PROGRAM} NAME)
message(STATUS "${name}: ${bytes} bytes on disk, ${paragraphs} paragraphs (${memory} bytes) of memory after start-up")
