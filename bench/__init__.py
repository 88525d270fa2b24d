"""The benchmarks, run from the tree's top as modules
(`python3 -m bench.extract_speed --build build`)."""
