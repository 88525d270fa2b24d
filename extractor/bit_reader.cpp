/*
 * Gives the inline ReadBits its single shared state.
 */
#include "extractor/bit_reader.h"

// DecodeMember sets bitReaderFresh for each member, so leftover bits are dropped.
BitReader bitReader;
