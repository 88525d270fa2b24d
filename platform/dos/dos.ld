/*
 * Linker script of the DOS programs: writes the MZ executable directly.
 *
 * Memory model: small. The code is one segment (linked at offset 0, up to
 * 64 KiB); the data is a second segment that starts at the paragraph after
 * the code and is also linked at offset 0. It holds, in this order, rodata,
 * data, bss and the stack, and start-up sets DS = ES = SS to it. Because
 * every address the compiler produces is an offset in one of these two
 * segments, the image needs no relocations.
 *
 * Why small and not tiny: the installer carries far more code and text than
 * the extractor, and one shared 64 KiB segment for code, data and stack
 * would not hold it. Large tables (decoder tables, I/O buffers, picture
 * data) never live in the image: they are DOS memory blocks reached through
 * far pointers, obtained when needed.
 *
 * Memory picture after start-up (paragraphs from the PSP):
 *
 *   PSP           16 paragraphs
 *   code          CodeParagraphs
 *   data          rodata, data, bss, stack: DataParagraphs
 *
 * Start-up shrinks the program's DOS block to exactly ProgramParagraphs,
 * so DOS can hand out the rest as blocks and to children.
 *
 * The launcher's swapping executor overwrites its resident area (drawn in
 * launcher/dos/resident_layout.h: ResidentAreaBytes from the PSP on, so the
 * PSP itself and the first ResidentAreaCodeBytes of the code) with its
 * resident stub while a child runs, and puts it back only when its
 * continuation runs after the child. So anything that must be intact
 * between the child's end and that restore -- the stub's master copy, the
 * continuation and whatever it calls -- has to lie above that line; ordinary
 * code there is fine, since it is restored before it runs again. The
 * start-up code, needed only once, is placed first so that it is what
 * normally sits in that area.
 *
 * The header's maximum allocation stays FFFFh: DOS then gives the program
 * all free memory, and start-up gives back what it does not need.
 */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(Start)

/* The stack size: 8 KiB, unless one of the program's objects defines the
   absolute symbol ProgramStackBytes, as the installer does. */
StackBytes = DEFINED(ProgramStackBytes) ? ProgramStackBytes : 8192;
HeaderBytes = 32;
PspParagraphs = 16;
/* The stub's object defines the absolute symbol ResidentAreaBytes. */
ResidentAreaCodeBytes = DEFINED(ResidentAreaBytes) ? ResidentAreaBytes - PspParagraphs * 16 : 0;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                   /* "MZ" */
        SHORT(FileBytes % 512)          /* bytes in the last page (0 = whole page) */
        SHORT((FileBytes + 511) / 512)  /* 512-byte pages in the file */
        SHORT(0)                        /* relocation entries */
        SHORT(HeaderBytes / 16)         /* header paragraphs */
        SHORT(ExtraParagraphs)          /* minimum memory beyond the load image */
        SHORT(0xFFFF)                   /* maximum */
        SHORT(CodeParagraphs)           /* SS, relative to the load segment */
        SHORT(InitialStackPointer)      /* SP */
        SHORT(0)                        /* checksum, not checked by DOS */
        SHORT(Start)                    /* IP */
        SHORT(0)                        /* CS, relative to the load segment */
        SHORT(0x1C)                     /* relocation table offset */
        SHORT(0)                        /* overlay number */
        LONG(0)                         /* pad to 32 bytes */
    }

    .text 0 : AT(HeaderBytes)
    {
        KEEP(*(.text.start))
        /* A program that links the launcher keeps everything but start-up
           out of the resident area, so that any of its code may run while
           the area holds the stub; the rest of the area stays empty. */
        . = DEFINED(ResidentStubMaster) ? MAX(., ResidentAreaCodeBytes) : .;
        ResidentSafeCode = .;
        *(.text .text.*)
        /* The stub's and read-back routines' master copies, and the
           launcher's way into them. */
        KEEP(*(.resident_stub))
        . = ALIGN(16);
    }
    CodeBytes = SIZEOF(.text);
    CodeParagraphs = CodeBytes / 16;

    .data 0 : AT(HeaderBytes + CodeBytes)
    {
        *(.rodata .rodata.*)
        . = ALIGN(4);
        InitArrayStart = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        InitArrayEnd = .;
        *(.data .data.*)
    }
    LoadedDataBytes = SIZEOF(.data);

    .bss LoadedDataBytes (NOLOAD) :
    {
        BssStart = .;
        *(.bss .bss.*)
        *(COMMON)
        BssEnd = .;
    }
    BssBytes = BssEnd - BssStart;

    StackBottom = ALIGN(BssEnd, 16);
    StackTop = StackBottom + StackBytes;
    InitialStackPointer = StackTop & 0xFFFF;   /* 0 when the segment is full */

    FileBytes = HeaderBytes + CodeBytes + LoadedDataBytes;
    DataParagraphs = StackTop / 16;
    ExtraParagraphs = DataParagraphs - (LoadedDataBytes + 15) / 16;
    ProgramParagraphs = PspParagraphs + CodeParagraphs + DataParagraphs;

    /DISCARD/ :
    {
        /* No destructors run: the program ends through DOS, never by
           unwinding its statics. */
        *(.fini_array .fini_array.* .dtors)
        *(.comment .note .note.*) *(.eh_frame .eh_frame_hdr)
        /* The build type's -g: a flat image has nowhere to keep it. */
        *(.debug .debug_*)
    }
}

ASSERT(CodeBytes <= 0x10000, "code segment exceeds 64 KiB")
ASSERT(StackTop <= 0x10000, "rodata + data + bss + stack exceed 64 KiB")
/* While a child runs, the resident area holds the PSP and code offsets 0 to
   ResidentAreaCodeBytes - 1. */
ASSERT(DEFINED(ResidentStubMaster) ? ResidentSafeCode >= ResidentAreaCodeBytes : 1,
       "code that runs around a child lies in the resident area")
ASSERT(DEFINED(ResidentStubMaster) ? ResidentStubMaster >= ResidentAreaCodeBytes + 16 : 1,
       "the stub's master copy does not lie above the resident area")
