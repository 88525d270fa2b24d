"""The demos, run from the tree's top as modules
(`python3 -m demo.install_demo build`)."""
