function toeplitz_bench (sizes)
  % toeplitz_bench (sizes) -- selvane_toeplitz beside the user's other
  % choices for a complex Toeplitz system T*x = b: a textbook Levinson
  % recursion (toeplitz_levinson, bench/toeplitz_levinson.cpp, O(n^2), no
  % pivoting) and, where T fits, T\b.  For each n (default 2000, 20000)
  % the fastest of some calls of each, interleaved: selvane's first solve
  % (steps = 0) and its refined solve, on the thread count the environment
  % gives (SELVANE_NUM_THREADS; unset, the default count), and the ratios
  % to the Levinson recursion, which runs on one thread.  Needs the build
  % folder and build/bench (toeplitz_levinson.mex) on the path.
  if (nargin < 1)
    sizes = [2000 20000];
  end
  warning ('off', 'selvane:inaccurate', 'local');
  randn ('state', 1);
  printf ('Complex random Toeplitz systems, one column b; SELVANE_NUM_THREADS %s; seconds, fastest of each\n', ...
          getenv ('SELVANE_NUM_THREADS'));
  printf ('%7s %10s %10s %10s %10s %14s %16s\n', 'n', 'first', 'refined', 'Levinson', 'T\b', 'first/Levinson', ...
          'refined/Levinson');
  for n = sizes
    c = complex (randn (n, 1), randn (n, 1));
    r = complex (randn (n, 1), randn (n, 1));
    r(1) = c(1);
    b = complex (randn (n, 1), randn (n, 1));
    calls = max (2, min (15, round (4e8 / n^2)));
    t = inf (1, 4);
    for k = 1:calls
      tic; selvane_toeplitz (c, r, b, 0); t(1) = min (t(1), toc);
      tic; selvane_toeplitz (c, r, b); t(2) = min (t(2), toc);
      tic; toeplitz_levinson (c, r, b); t(3) = min (t(3), toc);
      if (n <= 4000 && k <= 3)
        tic; toeplitz (c, r) \ b; t(4) = min (t(4), toc);
      end
    end
    printf ('%7d %10.4f %10.4f %10.4f %10s %14.2f %16.2f\n', n, t(1:3), ...
            ifelse_text (isfinite (t(4)), sprintf ('%.4f', t(4)), '-'), t(1) / t(3), t(2) / t(3));
  end
end

function s = ifelse_text (cond, a, b)
  if (cond)
    s = a;
  else
    s = b;
  end
end
