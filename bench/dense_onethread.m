function dense_onethread ()
  % The one-thread half of selvane_bench: run by selvane_bench in a second
  % octave-cli started with OPENBLAS_NUM_THREADS=1 (BLAS reads its thread
  % count only when it starts).  Reads the problems and the generators of
  % selvane's Schur complements from the file named by SELVANE_BENCH_JOB,
  % times the dense route on each problem and saves the times and the
  % relative differences to that name with '.out' appended.
  job = getenv ('SELVANE_BENCH_JOB');
  if (isempty (job))
    error ('dense_onethread: SELVANE_BENCH_JOB is not set (selvane_bench runs this)');
  end
  in = load (job);
  count = numel (in.problems);
  seconds = zeros (1, count);
  diffs = zeros (1, count);
  dense_schur (in.problems{1});                  % warm-up, not timed
  for k = 1:count
    p = in.problems{k};
    [seconds(k), D] = benchtime (@() dense_schur (p));
    s = in.schur{k};
    R = cauchy_like (s.x, s.y, s.G, s.B);
    diffs(k) = norm (R - D, 'fro') / norm (D, 'fro');
  end
  save ('-binary', [job '.out'], 'seconds', 'diffs');
end
