// The GIF decoder on a folder of pictures laid out as the shared ones are
// (PICTURES.tsv, and for each picture with a reference its .idx and .pal
// beside the .gif): the shared pictures of other programs and ours.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

struct PictureRow {
    std::string folder, suite, file, pictureClass, notes;
    bool hasEndCode;
    bool codesWhileFull;  // codes other than the clear code sent with the table full
};

std::vector<PictureRow> ReadPictureTable(const std::string& folder);

// Every picture with a reference gives the reference's colour indices in
// every row it completes, and all rows unless the data ends early; at least
// `atLeast` pictures are compared.
void ExpectReferencesMatched(const std::vector<PictureRow>& rows, int atLeast);
// A picture without a problem on purpose leaves no error, or the one an
// encoder earns that sent codes with its table full.
void ExpectCleanPicturesClean(const std::vector<PictureRow>& rows);
// Each .gif under the folder alone, as the first picture of a run, and all
// of them one after the other with the state kept: every one ends in an
// orderly way. At least `atLeast` files.
void ExpectEveryFileEndsInOrder(const std::string& folder, size_t atLeast);
