function file = build_selvane (outdir)
%BUILD_SELVANE Build the selvane MEX-file from the MATLAB or Octave prompt.
%   build_selvane builds the MEX-file from the sources in the folder src/
%   beside this file and puts it into the folder inst/ there, next to the
%   help text selvane.m and the solvers: selvane.mexa64 (or the suffix of
%   your platform) in MATLAB, selvane.mex in GNU Octave.  Then
%
%       addpath /path/to/selvane/inst
%       help selvane
%
%   build_selvane(outdir) puts the MEX-file into the folder outdir instead,
%   with a copy of the help text beside it (MATLAB and Octave take the help
%   of a MEX-file from a .m file of the same name in the same folder, and
%   call the MEX-file in its place) and copies of the solvers written over
%   it, selvane_solve.m and selvane_toeplitz.m.  file = build_selvane(...) returns the
%   path of the MEX-file.
%
%   The module's sources are the gateway (src/gateway) and every .cpp of
%   the folders of its layers (src/routines, src/steps, src/kernels,
%   src/sharing), which include one another's headers from src/.  The results are specified operation by operation and are
%   the same bits on every build, so the floating-point flags are fixed:
%   -ffp-contract=off (no fused multiply-add) and -fno-fast-math, with no
%   instruction-set flags; -pthread for the threads of the elimination and
%   -std=c++17.  In MATLAB the file is built with the separate-complex API
%   and 32-bit dimensions (-R2017b -compatibleArrayDims, and MX_COMPAT_32),
%   which are the interface the module is written for; the flags go into
%   CXXFLAGS and LDFLAGS on mex's command line.  In Octave it is built with
%   mkoctfile --mex against Octave's own mex.h (SELVANE_OCTAVE), exporting
%   only mexFunction and mexVersion.
%
%   See also MEX, MKOCTFILE.

  root = fileparts (mfilename ('fullpath'));
  srcdir = fullfile (root, 'src');
  instdir = fullfile (root, 'inst');
  if (nargin < 1 || isempty (outdir))
    outdir = instdir;
  end
  if (~exist (outdir, 'dir'))
    mkdir (outdir);
  end

  sources = {fullfile(srcdir, 'gateway', 'selvane.cpp'), fullfile(srcdir, 'gateway', 'mexversion.cpp')};
  for room = {'routines', 'steps', 'kernels', 'sharing'}
    listing = dir (fullfile (srcdir, room{1}, '*.cpp'));
    sources = [sources, cellfun(@(n) fullfile (srcdir, room{1}, n), {listing.name}, 'UniformOutput', false)];
  end

  % The floating-point flags, the same for both hosts.
  flags = {'-std=c++17', '-ffp-contract=off', '-fno-fast-math', '-pthread', ['-I' srcdir]};

  if (exist ('OCTAVE_VERSION', 'builtin'))
    file = fullfile (outdir, 'selvane.mex');
    args = [{'--mex'}, flags, {'-DSELVANE_OCTAVE', ...
            ['-Wl,--version-script=' fullfile(srcdir, 'gateway', 'selvane.map')], '-o', file}, sources];
    [output, status] = mkoctfile (args{:});
    if (status ~= 0)
      error ('build_selvane: mkoctfile failed:\n%s', output);
    end
  else
    file = fullfile (outdir, ['selvane.' mexext]);
    flagtext = sprintf (' %s', flags{:});
    args = [{'-R2017b', '-compatibleArrayDims', '-DMX_COMPAT_32', ...
             ['CXXFLAGS=$CXXFLAGS' flagtext], 'LDFLAGS=$LDFLAGS -pthread', ...
             '-outdir', outdir, '-output', 'selvane'}, sources];
    mex (args{:});
  end

  % The help text, and the solvers written over the module, go with it.
  for mfile = {'selvane.m', 'selvane_solve.m', 'selvane_toeplitz.m'}
    f = fullfile (instdir, mfile{1});
    if (~strcmp (fullfile (outdir, mfile{1}), f))
      copyfile (f, outdir);
    end
  end
  fprintf ('built %s\n', file);
end
