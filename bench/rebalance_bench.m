function rebalance_bench (sizes, reps)
  % rebalance_bench ([sizes [, reps]]): the solver's elimination (C*z = b,
  % r = 2, k = 1, nodes interlaced on the unit circle) with its orthonormal
  % row generators every 32 steps and without them
  % (SELVANE_BENCH_REBALANCE=off, a switch for benchmarks only), on one
  % thread and at the default thread count, calls interleaved, fastest of
  % reps (default 3) each.  Run with the build folder's private/ on the
  % path (cauchysolve is private to the solvers):
  %   addpath build/private; addpath bench; rebalance_bench
  % SELVANE_KERNEL as the caller set it.
  if (nargin < 1)
    sizes = [2000 4000 8000 16000 20000];
  end
  if (nargin < 2)
    reps = 3;
  end
  kernel = getenv ('SELVANE_KERNEL');
  if (isempty (kernel))
    kernel = 'auto';
  end
  threads = getenv ('SELVANE_NUM_THREADS');
  restore = onCleanup (@() putback (threads));
  printf ('SELVANE_KERNEL=%s; seconds, fastest of %d\n', kernel, reps);
  printf ('%7s | %10s %10s %7s | %10s %10s %7s\n', 'n', '1 thread', 'without', 'ratio', 'default', 'without', 'ratio');
  for n = sizes
    randn ('seed', 1);
    x = exp (2i*pi*(0:n-1)'/n); y = exp (2i*pi*((0:n-1)' + 0.5)/n);
    G = complex (randn (n, 2), randn (n, 2)); B = complex (randn (n, 2), randn (n, 2));
    b = complex (randn (n, 1), randn (n, 1));
    t = inf (2, 2);   % (thread setting, with / without)
    for i = 1:reps
      for th = 1:2
        if (th == 1)
          setenv ('SELVANE_NUM_THREADS', '1');
        else
          unsetenv ('SELVANE_NUM_THREADS');
        end
        for w = 1:2
          setenv ('SELVANE_BENCH_REBALANCE', ifelse (w == 1, '32', 'off'));
          s = tic; cauchysolve (x, y, G, B, b); t(th, w) = min (t(th, w), toc (s));
        end
      end
    end
    printf ('%7d | %10.4f %10.4f %7.3f | %10.4f %10.4f %7.3f\n', n, t(1, 1), t(1, 2), t(1, 1) / t(1, 2), ...
            t(2, 1), t(2, 2), t(2, 1) / t(2, 2));
  end
end

function putback (threads)
  unsetenv ('SELVANE_BENCH_REBALANCE');
  if (isempty (threads))
    unsetenv ('SELVANE_NUM_THREADS');
  else
    setenv ('SELVANE_NUM_THREADS', threads);
  end
end
