/*
 * Checks the GIF decoder against folders of sample pictures. The table reader turns tab-separated
 * rows into PictureRow records. Two checks decode the files those rows name and compare pixels
 * with a reference or look at the error left; the third ignores the table and walks the folder
 * itself. The decoder's state is global, so ResetSplash goes before a decode wherever a picture
 * must stand alone.
 */
#include "gif_picture_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "splash_fixture.h"
#include "temp_dir.h"

std::vector<PictureRow> ReadPictureTable(const std::string& folder) {
    std::vector<PictureRow> rows;
    std::ifstream table(folder + "/PICTURES.tsv");
    // A missing table is reported here, and the caller gets an empty list.
    EXPECT_TRUE(table.is_open()) << folder << "/PICTURES.tsv";
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        if (fields.size() < 23) continue;
        // Column 18 must be exactly "1" for an end code; in column 14 both "-" and "0" count as no
        // codes sent with the table full.
        rows.push_back({folder, fields[0], fields[1], fields[2], fields[22], fields[18] == "1",
                        fields[14] != "-" && fields[14] != "0"});
    }
    return rows;
}

namespace {

// Takes off the four characters of the extension, so "p.gif" in suite "s" gives folder/s/p, ready
// for ".gif" or ".idx".
std::string Base(const PictureRow& row) { return row.folder + "/" + row.suite + "/" + row.file.substr(0, row.file.size() - 4); }

// Notes that say the data gives fewer rows than the picture has.
bool MayEndEarly(const PictureRow& row) {
    for (const char* note : {"too-few-pixels", "image-data-truncated", "invalid-lzw-code", "no-eoi"})
        if (row.notes.find(note) != std::string::npos) return true;
    // A row without an end code may end early even if its notes are silent.
    return !row.hasEndCode;
}

// Notes of a problem on purpose: invalid codes, no end code, no leading
// clear code, zero sizes, a minimum code size outside 2..8, indices beyond
// the palette, data cut short, an unknown block.
bool HasProblemOnPurpose(const PictureRow& row) {
    if (MayEndEarly(row)) return true;
    for (const char* note : {"no-leading-clear", "zero-size", "mcs=", "beyond", "unknown-block"})
        if (row.notes.find(note) != std::string::npos) return true;
    return false;
}

bool FullyDecodable(const PictureRow& row) { return row.pictureClass == "a" || row.pictureClass == "b"; }

}  // namespace

void ExpectReferencesMatched(const std::vector<PictureRow>& rows, int atLeast) {
    int compared = 0;
    for (const PictureRow& row : rows) {
        if (!FullyDecodable(row)) continue;
        std::string base = Base(row);
        if (!FileExistsOnHost(base + ".idx")) continue;
        SCOPED_TRACE(row.suite + "/" + row.file);
        ResetSplash();
        DecodedPicture picture = DecodeOntoRecordingScreen(base + ".gif");
        std::vector<uint8_t> reference = ReadWholeFile(base + ".idx");
        // One byte per pixel is expected. The slices below rely on this size, so a mismatch ends
        // the whole check.
        ASSERT_EQ(reference.size(), size_t(picture.width) * picture.height);
        uint32_t completed = 0;
        for (uint32_t y = 0; y < picture.height; ++y) {
            if (!picture.rowCompleted[y]) continue;
            ++completed;
            // Reference rows are width bytes apart, frame rows only keptWidth. With 800 and 640,
            // row 2 starts at 1600 in the reference and at 1280 in the frame, and the last 160
            // columns are not compared.
            std::vector<uint8_t> expected(reference.begin() + y * picture.width,
                                          reference.begin() + y * picture.width + picture.keptWidth);
            std::vector<uint8_t> got(picture.frame.begin() + y * picture.keptWidth,
                                     picture.frame.begin() + (y + 1) * picture.keptWidth);
            ASSERT_EQ(got, expected) << "row " << y;
        }
        if (!MayEndEarly(row) && picture.width != 0) {
            EXPECT_EQ(completed, picture.height);
        }
        ++compared;
    }
    EXPECT_GE(compared, atLeast);
}

void ExpectCleanPicturesClean(const std::vector<PictureRow>& rows) {
    for (const PictureRow& row : rows) {
        if (!FullyDecodable(row) || HasProblemOnPurpose(row)) continue;
        SCOPED_TRACE(row.suite + "/" + row.file);
        ResetSplash();
        // A row marked codesWhileFull must leave GifTableFull; leaving no error fails too.
        EXPECT_EQ(DecodeOntoRecordingScreen(Base(row) + ".gif").error, row.codesWhileFull ? GifTableFull : 0);
    }
}

void ExpectEveryFileEndsInOrder(const std::string& folder, size_t atLeast) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".gif") files.push_back(entry.path().string());
    // Directory order is unspecified, and in the second pass each picture inherits its
    // predecessor's state, so sorting keeps a failure repeatable.
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), atLeast);
    for (bool keepState : {false, true}) {
        ResetSplash();
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            if (!keepState) ResetSplash();
            ReadGifHeader(SplashName(file));
            ASSERT_TRUE(SetVesaMode(VesaMode640x480x256));
            DecodeGifImage();
            CloseGifFile();
            EXPECT_TRUE(gif.gifError == 0 || gif.gifError == GifDataEnded || gif.gifError == GifBadCodeSize ||
                        gif.gifError == GifBadCode || gif.gifError == GifTableFull);
        }
    }
}
