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

const uint16_t CodeMasks[MaxCodeSize + 1] = {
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

// ---- the file, through readBuffer ----------------------------------------

// More of the file into readBuffer behind the bytes not yet taken, which
// move to its front. A read that fails gives nothing; one that comes back
// short has met the end of the file, and nothing more is read after it.
void FillReadBuffer() {
    uint16_t kept = static_cast<uint16_t>(gif.readCount - gif.readIndex);
    if (kept != 0 && gif.readIndex != 0) __builtin_memmove(gif.readBuffer, gif.readBuffer + gif.readIndex, kept);
    gif.readIndex = 0;
    gif.readCount = kept;
    if (gif.fileEnded) return;
    uint16_t wanted = static_cast<uint16_t>(GifReadBufferSize - kept);
    uint16_t done = 0;
    if (ReadFile(gif.pictureFile, NearToFar(gif.readBuffer + kept), wanted, done) != 0) return;
    if (done < wanted) gif.fileEnded = true;
    gif.readCount = static_cast<uint16_t>(kept + done);
}

// Up to `count` bytes (no more than the buffer holds) from readIndex on, as
// far as the file has them: how many there are.
uint16_t Available(uint16_t count) {
    if (static_cast<uint16_t>(gif.readCount - gif.readIndex) < count) FillReadBuffer();
    uint16_t have = static_cast<uint16_t>(gif.readCount - gif.readIndex);
    return have < count ? have : count;
}

// The next `count` bytes of the file; where the file ends first, the rest
// of the destination stays as it was and the data is marked as ended.
uint16_t ReadBytes(void* destination, uint16_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint16_t done = 0;
    while (done < count) {
        uint16_t part = Available(static_cast<uint16_t>(count - done));
        if (part == 0) break;
        __builtin_memcpy(out + done, gif.readBuffer + gif.readIndex, part);
        gif.readIndex = static_cast<uint16_t>(gif.readIndex + part);
        done = static_cast<uint16_t>(done + part);
    }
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
        uint16_t part = Available(length);
        gif.readIndex = static_cast<uint16_t>(gif.readIndex + part);
        if (part < length) {
            gif.dataEnded = true;
            return;
        }
    }
}

// The next sub-block of the image data, whole in readBuffer from readIndex
// on, bytesLeft bytes long. False when the data has ended: a zero length
// byte while code bits are still wanted, or the end of the file.
__attribute__((noinline)) bool ReadSubBlock() {
    if (gif.dataEnded || Available(1) < 1 || gif.readBuffer[gif.readIndex] == 0) {
        SetGifError(GifDataEnded);
        gif.dataEnded = true;
        return false;
    }
    uint8_t size = gif.readBuffer[gif.readIndex++];
    uint16_t done = Available(size);
    if (done < size) gif.dataEnded = true;
    if (done == 0) {
        SetGifError(GifDataEnded);
        return false;
    }
    gif.bytesLeft = static_cast<int16_t>(done);
    return true;
}

// ---- the code reader -------------------------------------------------------

// The code reader's state while a picture is decoded, in locals: the next
// data byte, the end of its sub-block, the bits not yet taken (least
// significant first) and their number.
struct CodeReader {
    const uint8_t* in;
    const uint8_t* blockEnd;
    uint32_t bits;
    uint16_t have;
};

CodeReader StartReader() {
    CodeReader r;
    r.in = gif.readBuffer + gif.readIndex;
    r.blockEnd = r.in + gif.bytesLeft;
    r.bits = gif.codeBits;
    r.have = static_cast<uint16_t>(gif.bitsLeft);
    return r;
}

// Bytes one at a time up to `size` bits, moving on to the next sub-block
// where this one ends. False when the data has ended there.
__attribute__((noinline)) bool FillCodeBits(CodeReader& r, uint16_t size) {
    while (r.have < size) {
        if (r.in == r.blockEnd) {
            gif.readIndex = static_cast<uint16_t>(r.in - gif.readBuffer);
            gif.bytesLeft = 0;
            if (!ReadSubBlock()) return false;
            r.in = gif.readBuffer + gif.readIndex;
            r.blockEnd = r.in + gif.bytesLeft;
        }
        r.bits |= static_cast<uint32_t>(*r.in++) << r.have;
        r.have = static_cast<uint16_t>(r.have + 8);
    }
    return true;
}

// The next code, least significant bit first, taking new bytes only when
// its bits are wanted: two at a time inside a sub-block (at most 11 bits
// are left over, so 27 fit), else one by one. Once the data has ended every
// call gives the end code, so decoding stops where the data stops.
__attribute__((always_inline)) inline uint16_t ReadCode(CodeReader& r) {
    const uint16_t size = static_cast<uint16_t>(gif.codeSize);
    if (r.have < size) {
        if (r.blockEnd - r.in >= 2) {
            r.bits |= static_cast<uint32_t>(r.in[0] | r.in[1] << 8) << r.have;
            r.in += 2;
            r.have = static_cast<uint16_t>(r.have + 16);
        } else if (!FillCodeBits(r, size)) {
            return gif.endCode;
        }
    }
    uint16_t code = static_cast<uint16_t>(r.bits & CodeMasks[size]);
    r.bits >>= size;
    r.have = static_cast<uint16_t>(r.have - size);
    return code;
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
    gif.codeBits = 0;
    gif.row = 0;
}

// ---- strings into rows -----------------------------------------------------

// The row being collected. Pixels go straight to `out` while they fit, up
// to the row's end or the row buffer's, which `room` counts down to; past
// the row buffer's end they are counted in `dropped`.
struct RowState {
    uint8_t* out;
    uint16_t room;
    uint16_t width;
    uint16_t kept;  // the row's pixels that go into rowBuffer: width, at most its size
    uint16_t dropped;
};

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

void StartRow(RowState& rows) {
    rows.out = gif.rowBuffer;
    rows.room = rows.kept;
    rows.dropped = 0;
}

// The row buffer is full: the row is finished, unless it is wider than the
// buffer and goes on (then its further pixels are only counted).
__attribute__((noinline)) void RowBufferFull(RowState& rows) {
    if (rows.kept != rows.width) return;
    FinishRow(rows.width);
    StartRow(rows);
}

// Writes the string of a code, `count` pixels, at `start`, last pixel
// first: the suffixes along its prefix chain, then the pixel value the
// chain ends in, which it gives. The count is the entry's length, so the
// chain ends there.
__attribute__((always_inline)) inline uint8_t WriteString(uint16_t code, uint16_t count, uint8_t* start) {
    // Native widths: no zero extension of the index in the loop.
    unsigned k = code;
    for (unsigned n = count - 1u; n != 0; --n) {
        start[n] = gif.suffix[k];
        k = gif.prefix[k];
    }
    start[0] = static_cast<uint8_t>(k);
    return static_cast<uint8_t>(k);
}

// A string that does not fit the rest of the row buffer: expanded into
// pixelStack, then into the rows it covers, as much of it at a time as a
// row takes; pixels past the row buffer are dropped.
__attribute__((noinline)) uint8_t PutLongString(uint16_t code, uint16_t count, RowState& rows) {
    // Past the row buffer's end, a string that does not reach the row's end
    // is only counted.
    if (rows.room == 0 && rows.kept != rows.width &&
        count < static_cast<uint16_t>(rows.width - rows.kept - rows.dropped)) {
        rows.dropped = static_cast<uint16_t>(rows.dropped + count);
        return gif.firstPixel[code];
    }
    uint8_t first = WriteString(code, count, gif.pixelStack);
    const uint8_t* from = gif.pixelStack;
    while (count > 0) {
        // Of a row that the buffer holds whole, the room left is the rest
        // of the row.
        uint16_t pixelsLeftInRow = rows.room;
        if (rows.kept != rows.width)
            pixelsLeftInRow = static_cast<uint16_t>(rows.width - (rows.out - gif.rowBuffer) - rows.dropped);
        uint16_t part = count < pixelsLeftInRow ? count : pixelsLeftInRow;
        uint16_t kept = part < rows.room ? part : rows.room;
        for (uint16_t i = 0; i < kept; ++i) rows.out[i] = from[i];
        rows.out += kept;
        rows.room = static_cast<uint16_t>(rows.room - kept);
        rows.dropped = static_cast<uint16_t>(rows.dropped + (part - kept));
        from += part;
        count = static_cast<uint16_t>(count - part);
        if (part == pixelsLeftInRow) {
            FinishRow(rows.width);
            StartRow(rows);
        }
    }
    return first;
}

// The string of a code, `count` pixels, into the row: straight into the
// row buffer when it fits there, which is nearly always. Gives its first
// pixel.
__attribute__((always_inline)) inline uint8_t PutString(uint16_t code, uint16_t count, RowState& rows) {
    if (count > rows.room) return PutLongString(code, count, rows);
    uint8_t first = WriteString(code, count, rows.out);
    rows.out += count;
    rows.room = static_cast<uint16_t>(rows.room - count);
    if (rows.room == 0) RowBufferFull(rows);
    return first;
}

// The string of the entry just made from the previous string and its own
// first pixel. Where that previous string stands whole right before `out`
// (it does unless it ended a row or was split by one), it is copied from
// there instead of walking the chain.
__attribute__((always_inline)) inline void PutRepeatedString(uint16_t code, uint16_t count, uint8_t first,
                                                             RowState& rows) {
    uint16_t repeated = static_cast<uint16_t>(count - 1);
    if (count > rows.room || repeated > rows.out - gif.rowBuffer) {
        PutString(code, count, rows);
        return;
    }
    __builtin_memcpy(rows.out, rows.out - repeated, repeated);
    rows.out[repeated] = first;
    rows.out += count;
    rows.room = static_cast<uint16_t>(rows.room - count);
    if (rows.room == 0) RowBufferFull(rows);
}

// ---- the string table ------------------------------------------------------

// Entry nextCode, below 4096: previousCode's string, whose first pixel is
// previousFirst, and one pixel more, `last`.
__attribute__((always_inline)) inline void AddEntry(uint16_t previousCode, uint8_t previousFirst, uint8_t last) {
    gif.prefix[gif.nextCode] = previousCode;
    gif.suffix[gif.nextCode] = last;
    gif.length[gif.nextCode] = static_cast<uint16_t>(gif.length[previousCode] + 1);
    gif.firstPixel[gif.nextCode] = previousFirst;
    ++gif.nextCode;
}

// Codes one bit wider once the next entry reaches their limit; at 12 bits
// they stay as they are.
__attribute__((always_inline)) inline void WidenCodes() {
    if (gif.nextCode < gif.codeLimit || gif.codeSize >= MaxCodeSize) return;
    gif.codeLimit = static_cast<uint16_t>(gif.codeLimit << 1);
    ++gif.codeSize;
}

// A clear code (or the first code of data that does not start with one): a
// fresh table, then the first code after it, which stands for itself and
// goes into the row. False when the picture ends there.
__attribute__((noinline)) bool StartTable(CodeReader& r, uint16_t& code, uint16_t& previousCode,
                                          uint8_t& previousFirst, RowState& rows) {
    gif.codeSize = static_cast<int16_t>(gif.minCodeSize + 1);
    gif.nextCode = static_cast<uint16_t>(gif.endCode + 1);
    gif.codeLimit = static_cast<uint16_t>(1u << gif.codeSize);
    while (code == gif.clearCode) code = ReadCode(r);
    if (code == gif.endCode) {
        if (!gif.dataEnded) SetGifError(GifBadCode);
        return false;
    }
    if (code >= gif.nextCode) code = 0;
    previousCode = code;
    previousFirst = PutString(code, 1, rows);
    return true;
}

// The code stream up to its end code (or the end of the data), string by
// string into the rows.
__attribute__((always_inline)) inline void DecodeCodes(CodeReader& r, RowState& rows) {
    uint16_t code = ReadCode(r);
    if (code == gif.endCode) return;
    uint16_t previousCode;
    uint8_t previousFirst;  // the first pixel of previousCode's string
    // A clear code starts the data, or the table is started as if one did.
    if (!StartTable(r, code, previousCode, previousFirst, rows)) return;
    for (;;) {
        code = ReadCode(r);
        uint16_t count = gif.length[code];
        if (code >= gif.nextCode) {
            // A code above nextCode has no string yet: it is drawn as the
            // entry made now, the previous string and its own first pixel,
            // so that every entry keeps pointing below itself. (A full table
            // has no code above it.)
            if (code != gif.nextCode) {
                SetGifError(GifBadCode);
                code = gif.nextCode;
            }
            AddEntry(previousCode, previousFirst, previousFirst);
            WidenCodes();
            PutRepeatedString(code, gif.length[code], previousFirst, rows);
            previousCode = code;
        } else if (count == 0) {
            if (code == gif.endCode) return;
            if (!StartTable(r, code, previousCode, previousFirst, rows)) return;
        } else {
            uint8_t first = PutString(code, count, rows);
            if (gif.nextCode < GifTableSize) {
                AddEntry(previousCode, previousFirst, first);
                WidenCodes();
            } else {
                // The table is full: the encoder went on without the clear
                // code that most send as the very next code. No entry is
                // added.
                SetGifError(GifTableFull);
            }
            previousCode = code;
            previousFirst = first;
        }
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
    gif.fileEnded = false;
    gif.readIndex = gif.readCount = 0;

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
    RowState rows;
    rows.width = GifImageWidth();
    if (gif.minCodeSize > LargestMinCodeSize || rows.width == 0 || GifImageHeight() == 0) return;
    rows.kept = rows.width < GifRowBufferSize ? rows.width : static_cast<uint16_t>(GifRowBufferSize);
    StartRow(rows);
    // The pixel values are strings of one pixel (their prefix and suffix
    // are never looked at); the clear code and the end code have none.
    for (uint16_t k = 0; k < gif.clearCode; ++k) {
        gif.length[k] = 1;
        gif.firstPixel[k] = static_cast<uint8_t>(k);
    }
    gif.length[gif.clearCode] = 0;
    gif.length[gif.endCode] = 0;

    CodeReader r = StartReader();
    DecodeCodes(r, rows);
    // The reader's state back into its fields.
    gif.readIndex = static_cast<uint16_t>(r.in - gif.readBuffer);
    gif.bytesLeft = static_cast<int16_t>(r.blockEnd - r.in);
    gif.codeBits = r.bits;
    gif.bitsLeft = static_cast<int16_t>(r.have);
}

void CloseGifFile() { CloseFile(gif.pictureFile); }
