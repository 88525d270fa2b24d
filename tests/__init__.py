"""The tests of every layer (unit/, native/, dos/, fuzz/), and what the
Python ones share: archives written from Python (pak_members) and the
shared real archives with what their members must become (fixture_members)."""
