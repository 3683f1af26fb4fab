function [t, out] = benchtime (f)
  % The shortest time of f() in seconds, with what its last run returned.
  % Runs f until a second has gone by (at most ten times), so a slow case
  % runs once and a fast one is not left to a single noisy run.
  t = Inf;
  total = 0;
  runs = 0;
  while (runs == 0 || (total < 1 && runs < 10))
    start = tic ();
    out = f ();
    dt = toc (start);
    t = min (t, dt);
    total += dt;
    runs += 1;
  end
end
