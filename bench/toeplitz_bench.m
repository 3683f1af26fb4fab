function toeplitz_bench (sizes, kernels)
  % toeplitz_bench (sizes) -- selvane_toeplitz beside the user's other
  % choices for a complex Toeplitz system T*x = b: a textbook Levinson
  % recursion (toeplitz_levinson, bench/toeplitz_levinson.cpp, O(n^2), no
  % pivoting) and, where T fits, T\b.  For each n (default 2000, 20000)
  % the fastest of some calls of each, interleaved: selvane's first solve
  % (steps = 0) and its refined solve, on the thread count the environment
  % gives (SELVANE_NUM_THREADS; unset, the default count), and the ratios
  % to the Levinson recursion, which runs on one thread.  Needs the build
  % folder and build/bench (toeplitz_levinson.mex) on the path.
  %
  % toeplitz_bench (sizes, kernels) times selvane on each SELVANE_KERNEL of
  % the cell kernels (e.g. {'avx512', 'avx2'}), their calls interleaved
  % with one another's and the Levinson recursion's, a row for each.
  if (nargin < 1 || isempty (sizes))
    sizes = [2000 20000];
  end
  if (nargin < 2)
    kernels = {getenv('SELVANE_KERNEL')};
  end
  saved = getenv ('SELVANE_KERNEL');
  cleanup = onCleanup (@() setenv ('SELVANE_KERNEL', saved));
  warning ('off', 'selvane:inaccurate', 'local');
  randn ('state', 1);
  printf ('Complex random Toeplitz systems, one column b; SELVANE_NUM_THREADS %s; seconds, fastest of each\n', ...
          getenv ('SELVANE_NUM_THREADS'));
  printf ('%7s %-8s %10s %10s %10s %10s %14s %16s\n', 'n', 'kernel', 'first', 'refined', 'Levinson', 'T\b', ...
          'first/Levinson', 'refined/Levinson');
  nk = numel (kernels);
  for n = sizes
    c = complex (randn (n, 1), randn (n, 1));
    r = complex (randn (n, 1), randn (n, 1));
    r(1) = c(1);
    b = complex (randn (n, 1), randn (n, 1));
    calls = max (2, min (15, round (4e8 / n^2)));
    t = inf (nk, 2);
    tl = inf;
    tb = inf;
    for k = 1:calls
      for j = 1:nk
        setenv ('SELVANE_KERNEL', kernels{j});
        tic; selvane_toeplitz (c, r, b, 0); t(j, 1) = min (t(j, 1), toc);
        tic; selvane_toeplitz (c, r, b); t(j, 2) = min (t(j, 2), toc);
      end
      tic; toeplitz_levinson (c, r, b); tl = min (tl, toc);
      if (n <= 4000 && k <= 3)
        tic; toeplitz (c, r) \ b; tb = min (tb, toc);
      end
    end
    for j = 1:nk
      printf ('%7d %-8s %10.4f %10.4f %10.4f %10s %14.2f %16.2f\n', n, ifelse (isempty (kernels{j}), 'auto', ...
              kernels{j}), t(j, :), tl, ifelse (isfinite (tb), sprintf ('%.4f', tb), '-'), t(j, 1) / tl, ...
              t(j, 2) / tl);
    end
  end
end
