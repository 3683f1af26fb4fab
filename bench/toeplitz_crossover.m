function toeplitz_crossover (sizes, kind, rounds)
  % toeplitz_crossover (sizes, kind, rounds) -- where the default route of
  % selvane_toeplitz stands against the faster of its two routes, for a
  % call repeated at an n ("held": K's bases and the FFT plans are this
  % n's) and for a first call at it ("first": just after a superfast call
  % at n + 7, which leaves another n's bases and plans).  For each n of
  % sizes (default 500 to 5000) the elimination, the superfast route and
  % 'auto' in both states, interleaved, fastest of rounds (default 7), on
  % random systems of kind 'complex' (the default) or 'real' with one
  % column, refined; "auto/faster" is the default's time over the faster
  % route's in the same state.  Threads as the environment gives them
  % (SELVANE_NUM_THREADS, OPENBLAS_NUM_THREADS).  Needs the build folder
  % on the path.
  if (nargin < 1 || isempty (sizes))
    sizes = [500 1000 1100 1150 1200 1250 1300 1400 1500 1700 2000 3000 5000];
  end
  if (nargin < 2 || isempty (kind))
    kind = 'complex';
  end
  if (nargin < 3)
    rounds = 7;
  end
  warning ('off', 'selvane:inaccurate', 'local');
  randn ('state', 1);
  printf ('%s random Toeplitz systems, one column; SELVANE_NUM_THREADS "%s"; seconds, fastest of %d\n', ...
          kind, getenv ('SELVANE_NUM_THREADS'), rounds);
  printf ('%6s %9s %9s %9s %9s %9s %9s %12s %12s %s\n', 'n', 'elim held', 'first', 'sf held', 'first', ...
          'auto held', 'first', 'auto/faster', 'first', 'auto route');
  routes = {'elimination', 'superfast', 'auto'};
  for n = sizes
    [c, r, b] = random_toeplitz (n, kind);
    [c2, r2, b2] = random_toeplitz (n + 7, kind);
    held = inf (1, 3); first = inf (1, 3);
    for k = 1:rounds
      for q = 1:3
        selvane_toeplitz (c2, r2, b2, 10, 'superfast');
        tic; [~, ~, ~, route] = selvane_toeplitz (c, r, b, 10, routes{q}); first(q) = min (first(q), toc);
        tic; selvane_toeplitz (c, r, b, 10, routes{q}); held(q) = min (held(q), toc);
      end
    end
    printf ('%6d %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f %12.2f %12.2f %s\n', n, held(1), first(1), held(2), ...
            first(2), held(3), first(3), held(3) / min (held(1:2)), first(3) / min (first(1:2)), route);
  end
end
