function toeplitz_routes (sizes, kind)
  % toeplitz_routes (sizes, kind) -- selvane_toeplitz's two routes side by
  % side on random Toeplitz systems (kind 'complex', the default, or
  % 'real'), one column b, refined to berr <= 8*eps: the superfast route
  % (the first call at an n, which builds K's bases, and a later one, which
  % finds them held), the O(n^2) elimination, the textbook Levinson
  % recursion (toeplitz_levinson, one thread) and, where T fits, T\b.  For
  % each n (default 1000 to 10^6) the fastest of some interleaved calls,
  % the route the default would take, the superfast route's solves
  % (rows of history) and berr, the slope of log time against log n from
  % the previous n, and the process's peak memory added by the superfast
  % calls: VmHWM after the first call at an n, reset before it through
  % /proc/self/clear_refs where the kernel allows it, less VmRSS when the
  % benchmark started (memory that earlier calls freed and the process
  % kept is used again, so VmRSS just before would understate it).  The
  % elimination and Levinson run up to n = 50000, T\b up to 4000.  Threads
  % as the environment gives them (SELVANE_NUM_THREADS, OPENBLAS_NUM_THREADS).
  % Needs the build folder and build/bench on the path.
  if (nargin < 1 || isempty (sizes))
    sizes = [1000 2000 5000 10000 20000 50000 125000 250000 500000 1000000];
  end
  if (nargin < 2)
    kind = 'complex';
  end
  warning ('off', 'selvane:inaccurate', 'local');
  randn ('state', 1);
  printf ('%s random Toeplitz systems, one column; SELVANE_NUM_THREADS "%s"; seconds, fastest of each\n', ...
          kind, getenv ('SELVANE_NUM_THREADS'));
  printf ('%8s %9s %9s %9s %9s %9s %6s %8s %6s %8s %-12s\n', 'n', 'sf first', 'sf held', 'elim', 'Levinson', ...
          'T\b', 'solves', 'berr', 'slope', 'peak MB', 'auto route');
  last = [];
  baseline = memory_kb ('VmRSS');
  for n = sizes
    [c, r, b] = random_toeplitz (n, kind);
    calls = max (1, min (5, round (2e5 / n)));
    t = inf (1, 5);
    reset_peak ();
    tic; [~, berr, h] = selvane_toeplitz (c, r, b, 10, 'superfast'); t(1) = toc;
    extra = (memory_kb ('VmHWM') - baseline) / 1024;
    for k = 1:calls
      tic; selvane_toeplitz (c, r, b, 10, 'superfast'); t(2) = min (t(2), toc);
      if (n <= 50000 && (k <= 2 || n <= 20000))
        tic; selvane_toeplitz (c, r, b, 10, 'elimination'); t(3) = min (t(3), toc);
        tic; toeplitz_levinson (c, r, b); t(4) = min (t(4), toc);
      end
      if (n <= 4000 && k <= 3)
        tic; toeplitz (c, r) \ b; t(5) = min (t(5), toc);
      end
    end
    route = chosen (n);
    slope = NaN;
    if (~isempty (last))
      slope = log (t(1) / last(2)) / log (n / last(1));
    end
    last = [n, t(1)];
    printf ('%8d %9.4f %9.4f %9s %9s %9s %6d %8.1e %6.2f %8.0f %-12s\n', n, t(1), t(2), num (t(3)), num (t(4)), ...
            num (t(5)), rows (h), max (berr), slope, extra, route);
  end
end

function route = chosen (n)
  % The route the default takes at n, from a call that returns at once:
  % the choice depends on n and the thread count only.
  route = '';
  try
    [~, ~, ~, route] = selvane_toeplitz (ones (n, 1), ones (n, 1), zeros (n, 1));
  catch
  end
  if (isempty (route))
    route = '(b = 0)';
  end
end

function s = num (v)
  if (isfinite (v))
    s = sprintf ('%.4f', v);
  else
    s = '-';
  end
end

function kb = memory_kb (field)
  % The field of /proc/self/status in kB (NaN where there is none).
  kb = NaN;
  text = fileread ('/proc/self/status');
  m = regexp (text, [field ':\s*(\d+)'], 'tokens', 'once');
  if (~isempty (m))
    kb = str2double (m{1});
  end
end

function reset_peak ()
  % VmHWM back to VmRSS (Linux: "5" into /proc/self/clear_refs), so that
  % memory freed by earlier calls does not hide the next call's peak.
  fid = fopen ('/proc/self/clear_refs', 'w');
  if (fid >= 0)
    fprintf (fid, '5');
    fclose (fid);
  end
end
