# The module's MEX-files and their sources, written once.  CMake
# (cmake/mexfiles.cmake), build_selvane.m and the Octave package's Makefile
# (package/src/Makefile, which includes this file) all read it, so it keeps
# to the part of Make's syntax that the other two read as well:
#
#   name = words ...    one assignment a line, no continuation lines
#   $(name)             the words of an earlier assignment
#   # ...               a comment line
#
# Sources are paths under src/; room/*.cpp stands for every .cpp file of
# that folder, so a new source in a layer's folder needs no line here.
#
# `mexfiles` names the MEX-files.  Each has:
#   <name>.sources     what it is compiled from: its gateway and the layers
#   <name>.folder      where it goes in the output folder: . or private (a
#                      MEX-file that only the functions beside it may call)
#   <name>.libraries   libraries it links besides the host's and the
#                      threads', by their -l names (e.g. lapack blas)
#   <name>.builds32    yes: also built in the 32-bit build; no: 64-bit only

# The layers below the gateways, which every MEX-file holds.
core = gateway/arguments.cpp gateway/mexversion.cpp routines/*.cpp steps/*.cpp solver/*.cpp kernels/*.cpp sharing/*.cpp

mexfiles = selvane cauchysolve hsssolve

# The elimination of a leading block.
selvane.sources = gateway/selvane.cpp $(core)
selvane.folder = .
selvane.libraries =
selvane.builds32 = yes

# The solvers' engine, behind selvane_solve and selvane_toeplitz.
cauchysolve.sources = gateway/cauchysolve.cpp gateway/solvemex.cpp $(core)
cauchysolve.folder = private
cauchysolve.libraries =
cauchysolve.builds32 = yes

# selvane_toeplitz's superfast route: the hierarchical solver of hss/ with
# the pool of threads and the CPU count of sharing/, and LAPACK and BLAS
# for its dense blocks (as Octave links its own).  Not in the 32-bit build,
# which has no LAPACK; MATLAB's LAPACK has 64-bit integers, which
# hss/lapack.h does not declare, so build_selvane leaves it out there.
hsssolve.sources = gateway/hsssolve.cpp hss/*.cpp gateway/arguments.cpp gateway/mexversion.cpp sharing/team.cpp sharing/cpus.cpp
hsssolve.folder = private
hsssolve.libraries = lapack blas
hsssolve.builds32 = no

# Every MEX-file's code as one library, each gateway by its own function and
# no mexFunction but selvane's: what the unit tests, the fuzz target and the
# benchmarks link (the selvanecore library of the CMake build).
library = gateway/selvane.cpp gateway/cauchysolve.cpp $(core)
