function file = build_selvane (outdir)
%BUILD_SELVANE Build the selvane MEX-file from the MATLAB or Octave prompt.
%   build_selvane builds the MEX-files from the sources in the folder src/
%   beside this file and puts them into the folder inst/ there, next to the
%   help text selvane.m and the solvers: selvane.mexa64 (or the suffix of
%   your platform) in MATLAB, selvane.mex in GNU Octave, and the solvers'
%   engine cauchysolve in the folder private/ there, which only the
%   solvers call.  Then
%
%       addpath /path/to/selvane/inst
%       help selvane
%
%   build_selvane(outdir) puts the MEX-files into the folder outdir instead,
%   with a copy of the help text beside them (MATLAB and Octave take the
%   help of a MEX-file from a .m file of the same name in the same folder,
%   and call the MEX-file in its place) and copies of the solvers written
%   over them, selvane_solve.m and selvane_toeplitz.m, and of their
%   private functions (inst/private/) in outdir/private.
%   file = build_selvane(...) returns the path of the selvane MEX-file.
%
%   The MEX-files and their sources are those of src/mexfiles.mk, the
%   module's one list of them: each is its gateway (src/gateway) and every
%   .cpp of the folders of the module's layers (src/routines, src/steps,
%   src/solver, src/kernels, src/sharing), which include one another's
%   headers from src/, with the libraries the list names.  The results are specified operation by operation and are
%   the same bits on every build, so the floating-point flags are fixed:
%   -ffp-contract=off (no fused multiply-add) and -fno-fast-math, with no
%   instruction-set flags; -pthread for the threads of the elimination and
%   -std=c++17.  In MATLAB the file is built with the separate-complex API
%   and 32-bit dimensions (-R2017b -compatibleArrayDims, and MX_COMPAT_32),
%   which are the interface the module is written for; the flags go into
%   CXXFLAGS and LDFLAGS on mex's command line.  In Octave it is built with
%   mkoctfile --mex against Octave's own mex.h (SELVANE_OCTAVE), exporting
%   only mexFunction and mexVersion; each source is compiled once, into a
%   temporary folder, however many MEX-files hold it.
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

  mexfiles = readlist (srcdir, fullfile (srcdir, 'mexfiles.mk'));

  % In Octave every source is compiled once, into a temporary folder, with
  % the flags of the MEX-files themselves, and the MEX-files are linked
  % from the object files.
  if (exist ('OCTAVE_VERSION', 'builtin'))
    objdir = tempname ();
    mkdir (objdir);
    cleanup = onCleanup (@() removeobjects (objdir));
    sources = unique ([mexfiles.sources]);
    objects = compileall (srcdir, objdir, sources);
    for k = 1:numel (mexfiles)
      [~, at] = ismember (mexfiles(k).sources, sources);
      mexfiles(k).sources = objects(at);
    end
  end

  file = '';
  for k = 1:numel (mexfiles)
    % MATLAB's LAPACK and BLAS take 64-bit integers, which the superfast
    % route does not declare: there it is left out, and selvane_toeplitz
    % keeps to the elimination.
    if (~exist ('OCTAVE_VERSION', 'builtin') && ~isempty (mexfiles(k).libraries))
      continue;
    end
    dest = outdir;
    if (~strcmp (mexfiles(k).folder, '.'))
      dest = fullfile (outdir, mexfiles(k).folder);
      if (~exist (dest, 'dir'))
        mkdir (dest);
      end
    end
    built = buildone (srcdir, dest, mexfiles(k).name, mexfiles(k).sources, mexfiles(k).libraries);
    if (strcmp (mexfiles(k).name, 'selvane'))
      file = built;
    end
  end

  % The help text, and the solvers written over the module with their
  % private functions, go with it: every .m of inst/ and inst/private/.
  for sub = {'', 'private'}
    from = fullfile (instdir, sub{1});
    to = fullfile (outdir, sub{1});
    if (strcmp (from, to))
      continue;
    end
    if (~exist (to, 'dir'))
      mkdir (to);
    end
    mfiles = dir (fullfile (from, '*.m'));
    for k = 1:numel (mfiles)
      copyfile (fullfile (from, mfiles(k).name), to);
    end
  end
  fprintf ('built %s\n', file);
end

function mexfiles = readlist (srcdir, listfile)
  % The MEX-files of src/mexfiles.mk (see its head for the format): a struct
  % array of name, folder, sources (full paths, patterns expanded) and
  % libraries (their -l names).
  text = fileread (listfile);
  vars = struct ();
  for line = regexp (text, '[^\n]*', 'match')
    l = strtrim (line{1});
    if (isempty (l) || l(1) == '#')
      continue;
    end
    tok = regexp (l, '^([A-Za-z0-9_.]+)\s*=\s*(.*)$', 'tokens', 'once');
    if (isempty (tok))
      error ('build_selvane: %s: not an assignment: %s', listfile, l);
    end
    value = tok{2};
    ref = regexp (value, '\$\(([A-Za-z0-9_.]+)\)', 'tokens', 'once');
    while (~isempty (ref))
      key = fieldkey (ref{1});
      if (~isfield (vars, key))
        error ('build_selvane: %s: $(%s) used before it is assigned', listfile, ref{1});
      end
      value = strrep (value, ['$(' ref{1} ')'], vars.(key));
      ref = regexp (value, '\$\(([A-Za-z0-9_.]+)\)', 'tokens', 'once');
    end
    vars.(fieldkey (tok{1})) = strtrim (value);
  end
  words = @(key) regexp (vars.(fieldkey (key)), '\S+', 'match');
  names = words ('mexfiles');
  mexfiles = struct ('name', names, 'folder', '', 'sources', {{}}, 'libraries', {{}});
  for k = 1:numel (names)
    mexfiles(k).folder = vars.(fieldkey ([names{k} '.folder']));
    sources = {};
    for w = words ([names{k} '.sources'])
      if (any (w{1} == '*'))
        listing = dir (fullfile (srcdir, w{1}));
        folder = fileparts (w{1});
        sources = [sources, cellfun(@(n) fullfile (srcdir, folder, n), sort ({listing.name}), ...
                                    'UniformOutput', false)];
      else
        sources{end+1} = fullfile (srcdir, w{1});
      end
    end
    mexfiles(k).sources = sources;
    mexfiles(k).libraries = words ([names{k} '.libraries']);
  end
end

function key = fieldkey (name)
  % A name of the list as a field name (a dot is not allowed in one).
  key = strrep (name, '.', '__');
end

function objects = compileall (srcdir, objdir, sources)
  % Octave: each source compiled as mkoctfile --mex compiles it, into
  % objdir, named by its folder and file; returns the object files.
  objects = cell (size (sources));
  for k = 1:numel (sources)
    [d, name] = fileparts (sources{k});
    [~, room] = fileparts (d);
    objects{k} = fullfile (objdir, [room '_' name '.o']);
    args = [{'--mex', '-c'}, flags(srcdir), {'-DSELVANE_OCTAVE', sources{k}, '-o', objects{k}}];
    [output, status] = mkoctfile (args{:});
    if (status ~= 0)
      error ('build_selvane: mkoctfile failed on %s:\n%s', sources{k}, output);
    end
  end
end

function removeobjects (objdir)
  % The temporary folder of the object files, and what it holds.
  if (exist (objdir, 'dir'))
    delete (fullfile (objdir, '*.o'));
    rmdir (objdir);
  end
end

function f = flags (srcdir)
  % The floating-point flags, the same for both hosts.
  f = {'-std=c++17', '-ffp-contract=off', '-fno-fast-math', '-pthread', ['-I' srcdir]};
end

function file = buildone (srcdir, outdir, name, sources, libraries)
  % One MEX-file, name, from the given sources (in Octave, the object files
  % of compileall), linked with the given libraries, into outdir.
  libflags = cellfun (@(l) ['-l' l], libraries, 'UniformOutput', false);
  if (exist ('OCTAVE_VERSION', 'builtin'))
    file = fullfile (outdir, [name '.mex']);
    args = [{'--mex'}, flags(srcdir), {'-DSELVANE_OCTAVE', ...
            ['-Wl,--version-script=' fullfile(srcdir, 'gateway', 'selvane.map')], '-o', file}, sources, libflags];
    [output, status] = mkoctfile (args{:});
    if (status ~= 0)
      error ('build_selvane: mkoctfile failed on %s:\n%s', name, output);
    end
  else
    file = fullfile (outdir, [name '.' mexext]);
    f = flags (srcdir);
    flagtext = sprintf (' %s', f{:});
    args = [{'-R2017b', '-compatibleArrayDims', '-DMX_COMPAT_32', ...
             ['CXXFLAGS=$CXXFLAGS' flagtext], 'LDFLAGS=$LDFLAGS -pthread', ...
             '-outdir', outdir, '-output', name}, sources, libflags];
    mex (args{:});
  end
end
