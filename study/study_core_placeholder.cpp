// Core routines of this folder are added here as they are built.
