// The GIF reader of the splash screens: the header, the colour tables and
// the first image of a GIF file (87a and 89a), its LZW data decoded into rows
// of colour indices that go to the display through DrawRow.
//
// One GifDecoder serves every picture of a run. Fields start at zero and
// keep their values from one picture to the next unless a step sets them:
// a picture without any colour table reuses the previous picture's colours
// and count.
#pragma once
#include <stdint.h>

#include "common/counted_string.h"
#include "platform/files.h"

enum : uint16_t {
    GifTableSize = 4096,    // 12-bit codes
    GifRowBufferSize = 802, // the widest row kept; wider rows are cut here
    // The file is read in pieces of this size, the header's small fields and
    // the image data's sub-blocks alike: a whole small picture in one read.
    GifReadBufferSize = 2048,
};

// Problems found in a picture; only the closing click's pitch shows them.
enum : uint8_t {
    GifCannotOpen = 1,           // the program ends with exit code 1
    GifNoSignature = 2,          // cleared once the header is read
    GifNoGlobalColours = 3,      // cleared once the header is read
    GifNoImageSeparator = 4,     // cleared once the header is read
    GifDataEnded = 5,            // the data ran out while code bits were wanted
    GifBadCodeSize = 7,          // minimum code size outside 2..9
    GifBadCode = 8,              // end code after a clear code, or a code above nextCode
    GifTableFull = 9,            // a code other than the clear code while all 4096 entries are taken
};

struct GifDecoder {
    uint8_t gifError;
    FileHandle pictureFile;
    uint8_t signature[6];
    uint8_t screen[7];
    uint16_t colourCount;
    uint8_t globalColours[256][3];
    uint8_t localColours[256][3];
    uint8_t image[10];
    bool useLocalColours;
    bool interlaced;
    uint8_t pass;
    uint8_t minCodeSize;
    // The code reader: bitsLeft bits of the data not yet taken into codes,
    // in codeBits from its least significant bit on (fewer than 16 between
    // codes), and bytesLeft bytes of the current sub-block not yet taken,
    // in readBuffer from readIndex on. While a picture is decoded the loop
    // keeps them in locals.
    int16_t bitsLeft;
    uint32_t codeBits;
    int16_t bytesLeft;
    int16_t codeSize;
    uint16_t clearCode, endCode;
    uint16_t nextCode;
    uint16_t codeLimit;
    uint16_t maxPixel;
    // Wider than 16 bits so that a stream with more rows than 65535 never
    // wraps back onto the top of the screen.
    uint32_t row;
    // A read met the end of the file, or the data met its zero length byte
    // while code bits were still wanted: nothing more is read. In the header
    // this leaves the picture without an image.
    bool dataEnded;
    // The file's bytes from readIndex to readCount are read but not yet
    // taken; fileEnded once a read came back short.
    bool fileEnded;
    uint16_t readIndex, readCount;
    uint8_t readBuffer[GifReadBufferSize];
    // The string table: for an entry, the code of its string without the
    // last pixel, that pixel, the string's length in pixels (1 for the
    // pixel values themselves) and its first pixel (for the strings of a
    // row wider than rowBuffer that fall past its end, where only that
    // pixel is wanted).
    uint16_t prefix[GifTableSize];
    uint8_t suffix[GifTableSize];
    uint16_t length[GifTableSize];
    uint8_t firstPixel[GifTableSize];
    // A string that does not fit the rest of the row is expanded here first.
    uint8_t pixelStack[GifTableSize];
    uint8_t rowBuffer[GifRowBufferSize];
};

extern GifDecoder gif;

// Opens the file (".gif" appended when the name has no dot) and reads
// everything up to the image data; writes "nb coul: " and the colour count
// as a console line. Ends the program with exit code 1 when the file cannot
// be opened.
void ReadGifHeader(const CountedString& fileName);
// Decodes the image data and draws every completed row.
void DecodeGifImage();
void CloseGifFile();
// The console line "nb coul: " and colourCount.
void WriteColourCountLine();

// Width and height from the image descriptor.
uint16_t GifImageWidth();
uint16_t GifImageHeight();
