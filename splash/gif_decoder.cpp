// Reads one GIF picture: header, colour tables, image descriptor, then the
// LZW code stream, row by row onto the display.
#include "splash/gif_decoder.h"

#include "platform/console.h"
#include "platform/process.h"
#include "splash/vesa_display.h"

GifDecoder gif;

namespace {

enum : uint8_t {
    ExtensionIntroducer = 0x21,
    ImageSeparator = 0x2C,
    HasColourTable = 0x80,
    InterlacedRows = 0x40,
    TableSizeBits = 0x07,
    MaxCodeSize = 12,
    // Codes of 12 bits at most: with a minimum code size of 12 or more even
    // the clear code would not fit in the table.
    LargestMinCodeSize = 11,
};

const char ColourCountLine[] = "nb coul: ";

const uint32_t CodeMasks[MaxCodeSize + 1] = {
    0x000, 0x001, 0x003, 0x007, 0x00F, 0x01F, 0x03F, 0x07F, 0x0FF, 0x1FF, 0x3FF, 0x7FF, 0xFFF,
};

// Interlaced rows: the step after a row in passes 0-3 (beyond the one row
// every pass moves), and the first row of passes 1-3.
const uint8_t InterlaceStep[4] = {7, 7, 3, 1};
const uint8_t InterlaceStart[4] = {0, 4, 2, 1};

void SetGifError(uint8_t code) {
    gif.gifError = code;
    if (code == GifCannotOpen) ExitProgram(1);
}

// One read of `count` bytes; a read that meets the end of the file leaves
// the rest of the destination as it was and marks the data as ended.
uint16_t ReadBytes(void* destination, uint16_t count) {
    uint16_t done = 0;
    if (ReadFile(gif.pictureFile, NearToFar(destination), count, done) != 0) done = 0;
    if (done < count) gif.dataEnded = true;
    return done;
}

uint16_t ColourTableEntries(uint8_t flags) { return static_cast<uint16_t>(2u << (flags & TableSizeBits)); }

// An extension block (graphic control, comment, application, plain text):
// its label, then sub-blocks up to a zero length byte. Nothing in it is used.
void SkipExtension() {
    uint8_t label;
    if (ReadBytes(&label, 1) < 1) return;
    uint8_t length;
    while (ReadBytes(&length, 1) == 1 && length != 0) {
        if (ReadBytes(gif.blockBuffer + 1, length) < length) return;
    }
}

// The next sub-block of the image data into blockBuffer. False when the data
// has ended: a zero length byte while code bits are still wanted, or the end
// of the file.
__attribute__((noinline)) bool ReadSubBlock() {
    if (gif.dataEnded || ReadBytes(gif.blockBuffer, 1) < 1 || gif.blockBuffer[0] == 0) {
        SetGifError(GifDataEnded);
        gif.dataEnded = true;
        return false;
    }
    uint16_t done = ReadBytes(gif.blockBuffer + 1, gif.blockBuffer[0]);
    if (done == 0) {
        SetGifError(GifDataEnded);
        return false;
    }
    gif.blockIndex = 1;
    gif.bytesLeft = static_cast<int16_t>(done);
    return true;
}

// The next code, least significant bit first: the unused high bits of
// currentByte, then whole bytes until the code is complete. Once the data
// has ended every call gives the end code, so decoding stops where the data
// stops.
inline uint16_t ReadCode() {
    const int16_t size = gif.codeSize;
    int16_t have = gif.bitsLeft > 0 ? gif.bitsLeft : 0;
    uint32_t value = have > 0 ? static_cast<uint32_t>(gif.currentByte >> (8 - have)) : 0;
    while (have < size) {
        if (gif.bytesLeft <= 0 && !ReadSubBlock()) return gif.endCode;
        uint8_t byte = gif.blockBuffer[gif.blockIndex++];
        --gif.bytesLeft;
        gif.currentByte = byte;
        value |= static_cast<uint32_t>(byte) << have;
        have = static_cast<int16_t>(have + 8);
    }
    gif.bitsLeft = static_cast<int16_t>(have - size);
    return static_cast<uint16_t>(value & CodeMasks[size]);
}

void StartCodes() {
    ReadBytes(&gif.minCodeSize, 1);
    if (gif.minCodeSize < 2 || gif.minCodeSize > 9) SetGifError(GifBadCodeSize);
    gif.codeSize = static_cast<int16_t>(gif.minCodeSize + 1);
    gif.clearCode = static_cast<uint16_t>(1u << (gif.minCodeSize & 0x0F));
    gif.endCode = static_cast<uint16_t>(gif.clearCode + 1);
    gif.maxPixel = static_cast<uint16_t>(gif.clearCode - 1);
    gif.bytesLeft = 0;
    gif.bitsLeft = 0;
    gif.row = 0;
}

void Push(uint8_t pixel) { gif.pixelStack[gif.stackDepth++] = pixel; }

// Pushes the string of a code so that popping yields it in order; gives its
// first pixel. Every stored entry points to a lower one, so the chain ends;
// the stack's size bounds it all the same.
inline uint8_t ExpandCode(uint16_t code) {
    const uint16_t maxPixel = gif.maxPixel;
    uint16_t depth = gif.stackDepth;
    uint16_t k = code;
    while (k > maxPixel && depth < GifTableSize - 1) {
        gif.pixelStack[depth++] = gif.suffix[k];
        k = gif.prefix[k];
    }
    gif.pixelStack[depth++] = static_cast<uint8_t>(k);
    gif.stackDepth = depth;
    return static_cast<uint8_t>(k);
}

uint8_t FirstPixel(uint16_t code) {
    uint16_t k = code;
    for (uint16_t steps = 0; k > gif.maxPixel && steps < GifTableSize; ++steps) k = gif.prefix[k];
    return static_cast<uint8_t>(k);
}

void AddEntry(uint16_t previousCode, uint8_t first) {
    if (gif.nextCode >= GifTableSize) return;
    gif.prefix[gif.nextCode] = previousCode;
    gif.suffix[gif.nextCode] = first;
    ++gif.nextCode;
}

// Codes one bit wider once the next entry reaches their limit; at 12 bits
// they stay as they are.
void WidenCodes() {
    if (gif.nextCode < gif.codeLimit || gif.codeSize >= MaxCodeSize) return;
    gif.codeLimit = static_cast<uint16_t>(gif.codeLimit << 1);
    ++gif.codeSize;
}

// A clear code (or the first code of data that does not start with one): a
// fresh table, then the first code after it, which stands for itself.
// False when the picture ends there.
bool StartTable(uint16_t& code, uint16_t& previousCode) {
    gif.codeSize = static_cast<int16_t>(gif.minCodeSize + 1);
    gif.nextCode = static_cast<uint16_t>(gif.endCode + 1);
    gif.codeLimit = static_cast<uint16_t>(1u << gif.codeSize);
    while (code == gif.clearCode) code = ReadCode();
    if (code == gif.endCode) {
        if (!gif.dataEnded) SetGifError(GifBadCode);
        return false;
    }
    if (code >= gif.nextCode) code = 0;
    Push(static_cast<uint8_t>(code));
    previousCode = code;
    return true;
}

void FinishRow(uint16_t width) {
    uint16_t kept = width < GifRowBufferSize ? width : static_cast<uint16_t>(GifRowBufferSize);
    if (gif.row <= 0xFFFF) DrawRow(static_cast<uint16_t>(gif.row), gif.rowBuffer, kept);
    ++gif.row;
    if (!gif.interlaced) return;
    if (gif.pass < 4) gif.row += InterlaceStep[gif.pass];
    uint16_t height = GifImageHeight();
    while (gif.row >= height && gif.pass < 4) {
        ++gif.pass;
        if (gif.pass < 4) gif.row = InterlaceStart[gif.pass];
    }
}

}  // namespace

void WriteColourCountLine() {
    CountedString line;
    Assign(line, ColourCountLine);
    AppendDecimal(line, gif.colourCount);
    ConsoleWrite(line.text, line.length);
    ConsoleNewLine();
}

uint16_t GifImageWidth() { return static_cast<uint16_t>(gif.image[5] | gif.image[6] << 8); }
uint16_t GifImageHeight() { return static_cast<uint16_t>(gif.image[7] | gif.image[8] << 8); }

void ReadGifHeader(const CountedString& fileName) {
    CountedString name = fileName;
    if (FindChar(name, '.') == 0) AppendText(name, ".gif");
    // Read access only: a picture copied from a CD-ROM carries the read-only
    // attribute, and nothing is ever written to the file.
    if (OpenFile(name.text, AccessRead, gif.pictureFile) != 0) SetGifError(GifCannotOpen);
    gif.dataEnded = false;

    ReadBytes(gif.signature, sizeof gif.signature);
    if (gif.signature[0] != 'G' || gif.signature[1] != 'I' || gif.signature[2] != 'F') SetGifError(GifNoSignature);

    ReadBytes(gif.screen, sizeof gif.screen);
    if (gif.screen[4] & HasColourTable) {
        gif.colourCount = ColourTableEntries(gif.screen[4]);
        ReadBytes(gif.globalColours, static_cast<uint16_t>(3 * gif.colourCount));
    } else {
        SetGifError(GifNoGlobalColours);
    }

    // Extension blocks before the image (nearly every picture written since
    // 1989 has a graphic control extension there) are skipped; any other
    // byte but the separator is an error, and reading goes on.
    ReadBytes(gif.image, 1);
    while (!gif.dataEnded && gif.image[0] == ExtensionIntroducer) {
        SkipExtension();
        ReadBytes(gif.image, 1);
    }
    ReadBytes(gif.image + 1, sizeof gif.image - 1);
    if (gif.image[0] != ImageSeparator) SetGifError(GifNoImageSeparator);

    uint8_t imageFlags = gif.image[9];
    gif.useLocalColours = (imageFlags & HasColourTable) != 0;
    if (gif.useLocalColours) {
        gif.colourCount = ColourTableEntries(imageFlags);
        ReadBytes(gif.localColours, static_cast<uint16_t>(3 * gif.colourCount));
    }
    gif.interlaced = (imageFlags & InterlacedRows) != 0;
    if (gif.interlaced) gif.pass = 0;
    gif.gifError = 0;
    WriteColourCountLine();
}

void DecodeGifImage() {
    // A file cut short in its header has no image data to read.
    if (gif.dataEnded) {
        SetGifError(GifDataEnded);
        return;
    }
    StartCodes();
    if (gif.dataEnded) {
        SetGifError(GifDataEnded);
        return;
    }
    uint16_t width = GifImageWidth();
    if (gif.minCodeSize > LargestMinCodeSize || width == 0 || GifImageHeight() == 0) return;

    uint16_t previousCode = 0;
    gif.stackDepth = 0;
    uint16_t pixelsLeftInRow = width;
    uint16_t rowIndex = 0;
    bool firstCode = true;
    uint16_t code = ReadCode();
    while (code != gif.endCode) {
        if (code == gif.clearCode || firstCode) {
            if (!StartTable(code, previousCode)) return;
            firstCode = false;
        } else if (gif.nextCode >= GifTableSize) {
            // The table is full: the encoder went on without the clear code
            // that most send as the very next code. No entry is added.
            SetGifError(GifTableFull);
            ExpandCode(code);
            previousCode = code;
        } else if (code < gif.nextCode) {
            uint8_t first = ExpandCode(code);
            AddEntry(previousCode, first);
            previousCode = code;
            WidenCodes();
        } else {
            // A code above nextCode has no string yet: it is drawn as the
            // entry made now, so that every entry keeps pointing below itself.
            if (code != gif.nextCode) {
                SetGifError(GifBadCode);
                code = gif.nextCode;
            }
            AddEntry(previousCode, FirstPixel(previousCode));
            WidenCodes();
            ExpandCode(code);
            previousCode = code;
        }

        // The string into the row, as much of it at a time as the row takes;
        // pixels past the row buffer are dropped.
        uint16_t depth = gif.stackDepth;
        while (depth > 0) {
            uint16_t count = depth < pixelsLeftInRow ? depth : pixelsLeftInRow;
            const uint8_t* top = gif.pixelStack + depth;
            if (rowIndex < GifRowBufferSize) {
                uint16_t kept = static_cast<uint16_t>(GifRowBufferSize - rowIndex);
                if (kept > count) kept = count;
                uint8_t* out = gif.rowBuffer + rowIndex;
                for (uint16_t i = 0; i < kept; ++i) out[i] = *--top;
            }
            depth = static_cast<uint16_t>(depth - count);
            rowIndex = static_cast<uint16_t>(rowIndex + count);
            pixelsLeftInRow = static_cast<uint16_t>(pixelsLeftInRow - count);
            if (pixelsLeftInRow == 0) {
                FinishRow(width);
                rowIndex = 0;
                pixelsLeftInRow = width;
            }
        }
        gif.stackDepth = 0;
        code = ReadCode();
    }
}

void CloseGifFile() { CloseFile(gif.pictureFile); }
