function selvane_bench (sizes, png, r, dense_upto)
  % selvane_bench -- selvane against the dense route in Octave, in one run.
  %
  %   selvane_bench ()                  n = 250, 500, 1000, 2000; plot in ./selvane_bench.png
  %   selvane_bench (sizes, png, r, dense_upto)
  %
  % Mode 0 with pivoting, n1 = n2 = n for each n in sizes, r generator
  % columns (default 3: the fewest with which the generators can agree with
  % the fixed blocks of the working matrix, see draw_mode0).  For each n it
  % times
  %   - selvane at its default thread count, and with SELVANE_NUM_THREADS=1;
  %   - the dense route (dense_schur): the working matrix formed from the
  %     generators and M22 - M21*(M11\M12) through LAPACK, at the BLAS
  %     thread count this Octave started with, and at one thread in a second
  %     octave-cli started with OPENBLAS_NUM_THREADS=1 and OMP_NUM_THREADS=1
  %     (dense_onethread), since BLAS reads its thread count only at start.
  % The dense route forms the working matrix of 3n x 3n complex doubles
  % (0.58 GB at n = 2000, 58 GB at n = 20000) and takes O(n^3) time, so it
  % runs only for n up to dense_upto (default 2000); above it selvane runs
  % alone (its memory is O(n*r), n = 20000 takes seconds), the table says
  % so and the only check is that selvane's outputs are finite.
  % Up to dense_upto it checks that the Schur complement described by
  % selvane's generators is the dense one (relative difference in the
  % Frobenius norm), prints the
  % times, the ratios dense/selvane and the growth of each time when n
  % doubles, and writes a log-log plot of time against n to the PNG file
  % png, with no display (gnuplot where available).  After printing, it
  % raises an error when a call stopped on a small pivot or a difference
  % exceeds 1e-8, so that the times always compare equal work.
  %
  % Needs selvane.mex on the path; adds octave/ and bench/ itself.
  if (nargin < 1 || isempty (sizes))
    sizes = [250 500 1000 2000];
  end
  if (nargin < 2 || isempty (png))
    png = 'selvane_bench.png';
  end
  if (nargin < 3 || isempty (r))
    r = 3;
  end
  if (nargin < 4 || isempty (dense_upto))
    dense_upto = 2000;
  end
  if (! (isnumeric (sizes) && all (sizes(:) >= 1 & sizes(:) == round (sizes(:)))))
    error ('selvane_bench: sizes must be positive integers');
  end
  if (! (isscalar (r) && r >= 3 && r == round (r)))
    error ('selvane_bench: r must be an integer of at least 3');
  end
  if (! (isscalar (dense_upto) && dense_upto >= 0 && dense_upto == round (dense_upto)))
    error ('selvane_bench: dense_upto must be a nonnegative integer');
  end
  sizes = unique (sizes(:)');
  here = fileparts (mfilename ('fullpath'));
  octavedir = fullfile (fileparts (here), 'octave');
  addpath (here, octavedir);
  if (exist ('selvane') != 3)
    error ('selvane_bench: selvane.mex is not on the path (addpath the build folder)');
  end

  count = numel (sizes);
  tsel = zeros (1, count); tsel1 = tsel; flags = tsel; finite = true (1, count);
  tdense = NaN (1, count); diffs = tdense;          % NaN: the dense route not run
  withdense = sizes <= dense_upto;
  problems = cell (1, count); schur = problems;
  threadsvar = getenv ('SELVANE_NUM_THREADS');
  unwind_protect
    warm = problem (min (sizes(1), 50), r);         % loads the module, starts BLAS
    runselvane (warm);
    dense_schur (warm);
    for k = 1:count
      p = problem (sizes(k), r);
      unsetenv ('SELVANE_NUM_THREADS');
      [tsel(k), out] = benchtime (@() runselvane (p));
      setenv ('SELVANE_NUM_THREADS', '1');
      tsel1(k) = benchtime (@() runselvane (p));
      unsetenv ('SELVANE_NUM_THREADS');
      flags(k) = out.flag;
      nl = p.n1 + p.n2; bot = nl+1:nl+p.n2; right = nl+1:nl+p.n1;
      s = struct ('x', out.x(bot), 'y', out.y(right), 'G', out.G(bot, :), 'B', out.B(right, :));
      finite(k) = all (isfinite ([s.x; s.y; s.G(:); s.B(:)]));
      if (withdense(k))
        [tdense(k), D] = benchtime (@() dense_schur (p));
        R = cauchy_like (s.x, s.y, s.G, s.B);
        diffs(k) = norm (R - D, 'fro') / norm (D, 'fro');
        problems{k} = p;
        schur{k} = s;
      end
      clear D R out p s
    end
  unwind_protect_cleanup
    if (isempty (threadsvar))
      unsetenv ('SELVANE_NUM_THREADS');
    else
      setenv ('SELVANE_NUM_THREADS', threadsvar);
    end
  end_unwind_protect
  tdense1 = NaN (1, count); diffs1 = tdense1;
  if (any (withdense))
    [tdense1(withdense), diffs1(withdense)] = onethread (problems(withdense), schur(withdense), here, octavedir);
  end

  printf ('selvane against the dense route: mode 0 with pivoting, n1 = n2 = n, r = %d\n', r);
  printf ('dense route: M formed from the generators, M22 - M21*(M11\\M12) by %s\n', version ('-blas'));
  blas = getenv ('OPENBLAS_NUM_THREADS');
  if (isempty (blas))
    blas = sprintf ('unset, %d CPUs', nproc ());
  end
  printf ('default threads: SELVANE_NUM_THREADS unset; OPENBLAS_NUM_THREADS %s\n', blas);
  printf ('one thread: SELVANE_NUM_THREADS=1; OPENBLAS_NUM_THREADS=1 in a second octave-cli\n\n');
  printf ('%6s %11s %11s %11s %11s %9s %9s %10s\n', '', 'selvane', 'selvane', 'dense', 'dense', 'dense/', 'dense/', 'rel. diff');
  printf ('%6s %11s %11s %11s %11s %9s %9s %10s\n', 'n', 'default s', '1 thread s', 'default s', '1 thread s', ...
          'selvane', 'selvane', '(worst)');
  printf ('%6s %11s %11s %11s %11s %9s %9s\n', '', '', '', '', '', 'default', '1 thread');
  for k = 1:count
    printf ('%6d %11.4f %11.4f %s %s %s %s %s\n', sizes(k), tsel(k), tsel1(k), tablecell (tdense(k), 11, '%.4f'), ...
            tablecell (tdense1(k), 11, '%.4f'), tablecell (tdense(k) / tsel(k), 9, '%.1f'), ...
            tablecell (tdense1(k) / tsel1(k), 9, '%.1f'), tablecell (max (diffs(k), diffs1(k)), 10, '%.1e'));
  end
  if (! all (withdense))
    printf ('\n-: the dense route skipped for n > %d (dense_upto): its working matrix of 3n x 3n\n', dense_upto);
    printf ('complex doubles would take %.3g GB at n = %d; selvane''s outputs there are only checked finite\n', ...
            9 * max (sizes)^2 * 16 / 1e9, max (sizes));
  end
  if (count > 1)
    printf ('\ngrowth of each time when n doubles, (t(n)/t(previous n))^(1/log2(n/previous n)):\n');
    for k = 2:count
      e = 1 / log2 (sizes(k) / sizes(k-1));
      g = ([tsel(k) tsel1(k) tdense(k) tdense1(k)] ./ [tsel(k-1) tsel1(k-1) tdense(k-1) tdense1(k-1)]) .^ e;
      printf ('%6d %s\n', sizes(k), strjoin (arrayfun (@(v) tablecell (v, 11, '%.1f'), g, 'UniformOutput', false), ' '));
    end
  end

  labels = {'selvane, default threads', 'selvane, 1 thread', 'dense, default threads', 'dense, 1 thread'};
  plottimes (png, sizes, [tsel; tsel1; tdense; tdense1], labels, r);
  printf ('\nplot: %s\n', png);

  bad = find (flags != 0 | ! finite | (withdense & ! (max (diffs, diffs1) <= 1e-8)));
  if (! isempty (bad))
    error (['selvane_bench: at n = %s selvane stopped on a small pivot, returned Inf or NaN ' ...
            'or differs from the dense route'], mat2str (sizes(bad)));
  end
end

function text = tablecell (v, width, fmt)
  % One table cell: v in format fmt, right-aligned in width, or '-' when v
  % was not measured (NaN).
  if (isnan (v))
    text = sprintf ('%*s', width, '-');
  else
    text = sprintf ('%*s', width, sprintf (fmt, v));
  end
end

function p = problem (n, r)
  % draw_mode0's generators with n1 = n2 = n, and nodes on four interlaced
  % lattices of the unit circle, at angles 2*pi*(4*j+g)/(4*n) for group g:
  % 0 the top rows and the left columns (which share their nodes), 1 the
  % middle rows, 2 the bottom rows and the centre columns, 3 the right
  % columns.  Any two groups whose nodes meet in an entry then alternate
  % around the circle, which keeps the leading block well conditioned;
  % draw_mode0's nodes in random order leave it nearly singular already at
  % n = 500.
  rand ('state', n); randn ('state', n);
  p = draw_mode0 (n, n, r);
  z = exp (2i * pi * (0:4*n-1)' / (4*n));
  p.x = [z(1:4:end); z(2:4:end); z(3:4:end)];
  p.y = [z(1:4:end); z(3:4:end); z(4:4:end)];
end

function out = runselvane (p)
  [x, y, G, B, flag] = selvane (0, p.n1, p.n2, p.x, p.y, p.G, p.B, 1);
  out = struct ('x', x, 'y', y, 'G', G, 'B', B, 'flag', flag);
end

function [seconds, diffs] = onethread (problems, schur, here, octavedir)
  % Runs dense_onethread in a second octave-cli with one BLAS thread.  The
  % command line is fixed text: the program, the job file and the path reach
  % the child through its environment.
  job = tempname ();
  save ('-binary', job, 'problems', 'schur');
  vars = {'SELVANE_BENCH_JOB', job; 'SELVANE_BENCH_OCTAVE', octavecli(); ...
          'OCTAVE_PATH', strjoin({here, octavedir}, pathsep())};
  before = cellfun (@getenv, vars(:, 1), 'UniformOutput', false);
  unwind_protect
    for k = 1:rows (vars)
      setenv (vars{k, 1}, vars{k, 2});
    end
    [status, text] = system (['OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "$SELVANE_BENCH_OCTAVE" ' ...
                              '--no-gui --norc --no-history --eval dense_onethread 2>&1']);
    if (status != 0)
      error ('selvane_bench: the one-thread run failed (status %d):\n%s', status, text);
    end
    res = load ([job '.out']);
    seconds = res.seconds;
    diffs = res.diffs;
  unwind_protect_cleanup
    for k = 1:rows (vars)
      if (isempty (before{k}))
        unsetenv (vars{k, 1});
      else
        setenv (vars{k, 1}, before{k});
      end
    end
    unlink (job);
    if (exist ([job '.out'], 'file'))
      unlink ([job '.out']);
    end
  end_unwind_protect
end

function prog = octavecli ()
  % octave-cli of the running Octave, or the one on the PATH.
  prog = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
  if (! exist (prog, 'file'))
    prog = 'octave-cli';
  end
end

function plottimes (png, sizes, times, labels, r)
  % Log-log plot of each row of times against sizes, written to png without
  % a display: through gnuplot where Octave has it (octave-cli has no other
  % toolkit), otherwise through the current toolkit on a hidden figure.
  if (any (strcmp (available_graphics_toolkits (), 'gnuplot')))
    warning ('off', 'Octave:gnuplot-graphics', 'local');
    h = figure ('visible', 'off', '__graphics_toolkit__', 'gnuplot');
  else
    h = figure ('visible', 'off');
  end
  unwind_protect
    loglog (sizes(:), times.', 'o-', 'linewidth', 1.5);   % one column per series
    hold on;
    % Slope 2 through the last selvane point, slope 3 through the last dense
    % one, over the sizes where the dense route ran (NaN elsewhere).
    dn = find (! isnan (times(4, :)), 1, 'last');
    extra = {};
    if (numel (sizes) > 1)
      s = sizes / sizes(end);
      loglog (sizes, times(1, end) * s .^ 2, 'k:');
      extra = {'n^2'};
      if (! isempty (dn) && dn > 1)
        d = sizes(1:dn) / sizes(dn);
        loglog (sizes(1:dn), times(4, dn) * d .^ 3, 'k--');
        extra = [extra, {'n^3'}];
      end
    end
    labels = [labels, extra];
    grid on;
    set (gca (), 'xtick', sizes, 'xticklabel', arrayfun (@num2str, sizes, 'UniformOutput', false), ...
         'xlim', [sizes(1) / 1.2, sizes(end) * 1.2], ...
         'ylim', [min(times(:)) / 2, max(times(:)) * 300]);   % room for the legend above
    xlabel ('n');
    ylabel ('time (s)');
    title (sprintf ('mode 0 with pivoting, n1 = n2 = n, r = %d', r));
    legend (labels, 'location', 'northwest');
    print (h, png, '-dpng');
  unwind_protect_cleanup
    close (h);
  end_unwind_protect
end
