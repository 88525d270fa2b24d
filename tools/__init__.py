"""Our tools: pakmake (C++) and distribution/, which lays out the
distribution disk from Python."""
