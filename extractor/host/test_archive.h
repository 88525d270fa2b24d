// gorax -t: decodes every selected member as extraction would, writing
// nothing, and checks what came out against its CRC and size. One line per
// member on standard output ("OK" or "BAD" and why), then a total line. The
// native tool's alone; it runs the extractor's own header reading,
// selection and decoders, their output discarded (DiscardOutput).
#pragma once

// Tests the archive of extractorOptions; every bad member counts in
// runOutcome.membersFailed.
void TestArchive();

// For a run that ends before the archive does, after the message of what
// ended it (a decoder that meets a code it cannot take ends the run, as in
// extraction; a header that is not one): names the member being decoded
// then as bad, and writes the total line. Nothing when no member was
// reached or the test went to the end.
void FinishTestEarly();
