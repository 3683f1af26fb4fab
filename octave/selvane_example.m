function selvane_example (outdir, toeplitzmax)
  % selvane_example (outdir) -- the main job: selvane on Cauchy-like
  % problems of thousands of rows in both modes, against the dense LAPACK
  % route from the same generators.  Prints the agreement and the times
  % side by side, then times both routes over a range of sizes (selvane on
  % to n = 20000, far past where the dense route stops), measures the error
  % of each against a reference computed in double-double arithmetic,
  % solves complex Toeplitz systems of n = 1000 to 10^6 (or toeplitzmax)
  % with selvane_toeplitz, each route forced beside the one it chooses, a
  % Levinson recursion (to n = 50000, when toeplitz_levinson is on the
  % path) and T\b where that runs in seconds, and the
  % Toeplitz families of selvane_toeplitz's accuracy table (random, KMS,
  % Parter, singular leading blocks, Gaussian, prolate) at n = 1000 beside
  % T\b, with backward errors from exact residuals, and draws it all in
  % outdir (default: the current folder):
  %   selvane-time.png      time against n, log-log, with slopes 2 and 3
  %   selvane-error.png     relative error against n, both routes
  %   selvane-toeplitz.png  Toeplitz solves: time and backward error
  % Every time is the best of three calls, taken in turns where two routes
  % are compared; where a size's three calls differ by more than 2x (a
  % busy machine), a note says so.  About 40 s on 15 CPUs.
  %
  % Run from the top of the repository after building selvane.mex:
  %   octave-cli --eval "addpath('build'); addpath('octave'); selvane_example('build')"
  % (scripts/example does exactly that.)
  exact_residual = private_function ('exact_residual');
  if (nargin < 1)
    outdir = pwd ();
  end
  if (nargin < 2)
    toeplitzmax = 1e6;
  end
  rand ('seed', 2024); randn ('seed', 2024);

  printf ('selvane against the dense LAPACK route, from the same nodes and generators.\n');
  printf ('Threads (%d CPUs): SELVANE_NUM_THREADS %s, OPENBLAS_NUM_THREADS %s.\n\n', ...
          nproc (), setting ('SELVANE_NUM_THREADS', 'unset: as many as pay'), ...
          setting ('OPENBLAS_NUM_THREADS', 'unset: the BLAS default'));

  %% The real size, both modes
  m = 1000;
  p = interleave_nodes (draw_mode0 (m, m, 6));
  printf ('Mode 0 with row interchanges: working matrix of %d x %d (n1 = n2 = %d, %d generator columns);\n', ...
          3*m, 3*m, m, columns (p.G));
  printf ('its leading %d x %d block is eliminated, leaving a %d x %d Schur complement.\n', 2*m, 2*m, m, m);
  [S, flag] = selvane_mode0 (p);
  D = dense_mode0_route (p);
  printf ('  flag = %d; relative difference from the dense route M22 - M21*(M11\\M12): %.1e\n', ...
          flag, relerr (S, D));
  agree (flag == 0 && relerr (S, D) < 1e-12, 'mode 0');
  [ts0, td0, ss0, sd0] = timeboth (@() selvane_flag0 (p), @() dense_mode0_route (p));
  printf ('  time: selvane %.3f s, dense route %.3f s (forming M and LAPACK''s LU) = %.1f x selvane\n\n', ...
          ts0, td0, td0 / ts0);

  q = interleave_nodes (draw_mode1 (m, m, m, 4));
  printf ('Mode 1: matrix of %d x %d (n1 = n2 = n3 = %d, %d generator columns) with leading block -I;\n', ...
          2*m, 2*m, m, columns (q.G));
  printf ('the result is C22 + C21*C12, %d x %d.\n', m, m);
  S = selvane_mode1 (q);
  D = dense_mode1_route (q);
  printf ('  relative difference from the dense C22 + C21*C12: %.1e\n', relerr (S, D));
  agree (relerr (S, D) < 1e-12, 'mode 1');
  [ts1, td1, ss1, sd1] = timeboth (@() selvane_mode1_call (q), @() dense_mode1_route (q));
  printf ('  time: selvane %.3f s, dense route %.3f s (forming C and the BLAS product) = %.1f x selvane\n\n', ...
          ts1, td1, td1 / ts1);

  %% Time against n, and beyond the dense route
  % The dense route stops at n = m: its 3n x 3n working matrix would need
  % 16*(3n)^2 bytes, 57 GB at n = 20000, where selvane goes on alone.  At
  % every size selvane's time is that of the call alone, whose result is
  % the generators of S (forming S from them, as the checks above do, is
  % not possible at the largest sizes).
  ns = [125 250 500 m 2000 5000 10000 20000];
  t = NaN (numel (ns), 4);            % mode 0 selvane, dense; mode 1 selvane, dense
  spread = NaN (numel (ns), 4);       % slowest over fastest of the three calls of each
  routes = {'mode 0 selvane', 'mode 0 dense', 'mode 1 selvane', 'mode 1 dense'};
  printf ('Time (best of three calls; selvane''s call alone, which returns the generators of S)\n');
  printf ('against n = n1 = n2 (= n3):\n');
  printf ('  %5s   %-27s   %s\n', '', 'mode 0', 'mode 1');
  printf ('  %5s   %9s  %9s  %5s   %9s  %9s  %5s\n', 'n', 'selvane', 'dense', 'ratio', 'selvane', 'dense', 'ratio');
  for k = 1:numel (ns)
    n = ns(k);
    if (n ~= m)
      p = interleave_nodes (draw_mode0 (n, n, 6));
      q = interleave_nodes (draw_mode1 (n, n, n, 4));
    end
    if (n == m)
      t(k, :) = [ts0, td0, ts1, td1];
      spread(k, :) = [ss0, sd0, ss1, sd1];
    elseif (n < m)
      [t(k, 1), t(k, 2), spread(k, 1), spread(k, 2)] = timeboth (@() selvane_flag0 (p), @() dense_mode0_route (p));
      [t(k, 3), t(k, 4), spread(k, 3), spread(k, 4)] = timeboth (@() selvane_mode1_call (q), @() dense_mode1_route (q));
    else
      [t(k, 1), t(k, 3), spread(k, 1), spread(k, 3)] = timeboth (@() selvane_flag0 (p), @() selvane_mode1_call (q));
    end
    if (n <= m)
      printf ('  %5d   %7.4f s  %7.4f s  %5.1f   %7.4f s  %7.4f s  %5.1f\n', ...
              n, t(k, 1), t(k, 2), t(k, 2) / t(k, 1), t(k, 3), t(k, 4), t(k, 4) / t(k, 3));
    else
      printf ('  %5d   %7.4f s  %9s  %5s   %7.4f s  %9s  %5s   (dense: %s and %s)\n', ...
              n, t(k, 1), '-', '', t(k, 3), '-', '', bytes (16 * (3*n)^2), bytes (16 * (2*n)^2));
    end
  end
  noisy (ns, t, spread, routes);
  big = ns > m;
  slope = @(n, y) polyfit (log (n(end-2:end)), log (y(end-2:end))', 1)(1);
  printf ('  slopes of log time against log n over the three largest sizes of each: mode 0 selvane %.1f,\n', ...
          slope (ns, t(:, 1)));
  printf ('  dense %.1f (n <= %d); mode 1 selvane %.1f, dense %.1f (O(n^2 r) against O(n^3); at\n', ...
          slope (ns(~big), t(~big, 2)), m, slope (ns, t(:, 3)), slope (ns(~big), t(~big, 4)));
  printf ('  these sizes the dense route still gains speed from its growing BLAS blocks).\n');
  printf ('  Above n = %d only selvane runs: at n = %d the dense working matrices of %d x %d\n', ...
          m, ns(end), 3*ns(end), 3*ns(end));
  printf ('  (mode 0) and %d x %d (mode 1) would need %s and %s as complex doubles.\n\n', ...
          2*ns(end), 2*ns(end), bytes (16 * (3*ns(end))^2), bytes (16 * (2*ns(end))^2));

  %% Error against an accurate reference
  ne = [20 40 80 160];
  e = zeros (numel (ne), 6);          % mode 0 interleaved, mode 0 shuffled, mode 1: selvane, dense each
  c = zeros (numel (ne), 2);          % condition of the mode-0 leading blocks
  printf ('Relative error ||S - Sref||_F / ||Sref||_F of the Schur complement S, from selvane''s\n');
  printf ('returned generators or from the dense route, where Sref is the Schur complement of\n');
  printf ('the same matrix computed from the same generators in double-double arithmetic (about\n');
  printf ('32 digits).  Mode 0 twice: nodes interleaved around the circle (well conditioned) and\n');
  printf ('the same nodes shuffled (the conditioning of the leading block grows quickly).\n');
  printf ('  %5s   %-27s   %-27s   %s\n', '', 'mode 0, interleaved nodes', 'mode 0, shuffled nodes', 'mode 1');
  printf ('  %5s   %7s  %7s  %9s   %7s  %7s  %9s   %7s  %7s\n', 'n', 'selvane', 'dense', 'cond(M11)', ...
          'selvane', 'dense', 'cond(M11)', 'selvane', 'dense');
  for k = 1:numel (ne)
    n = ne(k);
    p = draw_mode0 (n, n, 6);
    for v = 1:2
      if (v == 1)
        pv = interleave_nodes (p);
      else
        pv = p;                        % draw_mode0's own nodes: the same points, in random order
      end
      ref = accurate_schur (pv);
      [S, flag] = selvane_mode0 (pv);
      [D, M] = dense_mode0_route (pv);
      e(k, 2*v-1:2*v) = [relerr(S, ref), relerr(D, ref)];
      c(k, v) = cond (M(1:2*n, 1:2*n));
      if (flag)
        printf ('  (n = %d: the small-pivot stop fired)\n', n);
      end
    end
    q = interleave_nodes (draw_mode1 (n, n, n, 4));
    ref = accurate_schur (q);
    e(k, 5:6) = [relerr(selvane_mode1 (q), ref), relerr(dense_mode1_route (q), ref)];
    printf ('  %5d   %7.1e  %7.1e  %9.1e   %7.1e  %7.1e  %9.1e   %7.1e  %7.1e\n', ...
            n, e(k, 1:2), c(k, 1), e(k, 3:4), c(k, 2), e(k, 5:6));
  end
  printf ('\n');

  %% Toeplitz systems through the solver
  nt = [1000 2000 5000 10000 20000 50000 125000 250000 1000000];
  nt = nt(nt <= toeplitzmax);
  eliminationmax = 50000;            % the O(n^2) route where it takes seconds
  levinson = exist ('toeplitz_levinson') == 3;
  densemax = 5000;                   % T\b where it takes seconds, not minutes
  exactmax = densemax;               % backward errors from exact residuals up to here
  tt = NaN (numel (nt), 5);          % selvane_toeplitz, dense T\b, elimination, superfast, Levinson
  chosen = cell (numel (nt), 1);
  et = NaN (numel (nt), 3);          % backward error: first solve, refined, T\b
  ts = NaN (numel (nt), 5);          % spread of the three calls of each
  calls = zeros (numel (nt), 1);
  warning ('off', 'selvane:inaccurate', 'local');  % the first solves, before refinement, are above it
  warning ('off', 'Octave:singular-matrix', 'local');
  warning ('off', 'Octave:nearly-singular-matrix', 'local');
  printf ('Toeplitz systems T*x = b, T = toeplitz(c, r) complex with normal entries, one column b:\n');
  printf ('selvane_toeplitz (one elimination on the generators per solve; refinement by FFT\n');
  printf ('residuals) against T\\b (T formed, LAPACK''s LU).  Backward error max|b - T*x| /\n');
  printf ('(||T||_inf max|x| + max|b|): up to n = %d from the residual in double-double (exact),\n', exactmax);
  printf ('beyond it selvane''s own berr (its FFT residual, never below that residual''s rounding).\n');
  printf ('  %6s   %9s  %5s  %10s  %10s   %9s  %10s\n', 'n', 'selvane', 'calls', 'first', 'refined', 'T\b', 'T\b error');
  for k = 1:numel (nt)
    n = nt(k);
    tc = crandn (n, 1); tr = crandn (n, 1); tr(1) = tc(1); b = crandn (n, 1);
    x0 = selvane_toeplitz (tc, tr, b, 0);
    dense = n <= densemax;
    if (dense)
      T = toeplitz (tc, tr);
    end
    times = NaN (3, 5);                % three calls of each, in turns
    for j = 1:3
      tic; [x, berr, history, chosen{k}] = selvane_toeplitz (tc, tr, b); times(j, 1) = toc;
      if (dense)
        tic; xd = T \ b; times(j, 2) = toc;
      end
      if (n <= eliminationmax)
        tic; selvane_toeplitz (tc, tr, b, [], 'elimination'); times(j, 3) = toc;
        if (levinson)
          tic; toeplitz_levinson (tc, tr, b); times(j, 5) = toc;
        end
      end
      tic; selvane_toeplitz (tc, tr, b, [], 'superfast'); times(j, 4) = toc;
    end
    clear T;
    tt(k, :) = min (times, [], 1);
    ts(k, :) = max (times, [], 1) ./ tt(k, :);
    calls(k) = rows (history);
    if (n <= exactmax)
      Trows = toeplitz_rows (tc, tr);
      [~, et(k, 1)] = exact_residual (Trows, x0, b);
      [~, et(k, 2)] = exact_residual (Trows, x, b);
      agree (et(k, 2) < 1e-15 && berr >= 0.9 * et(k, 2), sprintf ('Toeplitz, n = %d', n));
    else
      et(k, 1:2) = [history(1), berr];
      agree (berr < 1e-15, sprintf ('Toeplitz, n = %d', n));
    end
    if (dense)
      [~, et(k, 3)] = exact_residual (Trows, xd, b);
      printf ('  %6d   %7.3f s  %5d  %10.1e  %10.1e   %7.3f s  %10.1e\n', n, tt(k, 1), calls(k), et(k, 1:2), tt(k, 2), et(k, 3));
    else
      printf ('  %6d   %7.3f s  %5d  %10.1e  %10.1e   %9s  (T needs %s)\n', n, tt(k, 1), calls(k), et(k, 1:2), '-', ...
              bytes (16 * n^2));
    end
  end
  printf ('  (calls: the first solve and the refinement steps)\n');
  printf ('  %6s   %-28s  %11s  %9s  %9s\n', 'n', 'route chosen', 'elimination', 'superfast', 'Levinson');
  for k = 1:numel (nt)
    printf ('  %6d   %-28s  %11s  %9s  %9s\n', nt(k), chosen{k}, seconds (tt(k, 3)), seconds (tt(k, 4)), ...
            seconds (tt(k, 5)));
  end
  noisy (nt, tt, ts, {'selvane_toeplitz', 'T\b', 'the elimination', 'the superfast route', 'Levinson'});
  printf ('\n');

  %% Toeplitz families, n = 1000: the accuracy table of selvane_toeplitz's help
  % The backward errors of one column of b vary with the draw (on the
  % Gaussian s = 2.6 by 100x): each figure is the largest over eight.
  n = 1000;
  nb = 8;
  printf ('Toeplitz families, n = %d, b of %d normal random columns, as in the accuracy table of\n', n, nb);
  printf ('selvane_toeplitz''s help: backward errors max|b - T*x| / (||T||_inf max|x| + max|b|) from\n');
  printf ('residuals in double-double, T formed densely, the largest over the columns; refined\n');
  printf ('(solves) is the default call and its number of eliminations (the most any column took);\n');
  printf ('T\\b is LAPACK''s LU with partial pivoting on the same T.\n');
  printf ('  %-30s %7s  %11s  %16s  %7s\n', '', 'cond(T)', 'first solve', 'refined (solves)', 'T\b');
  families = {'real', {}, 'random real'
              'complex', {}, 'random complex'
              'kms', {0.5}, 'KMS 0.5^|i-j|'
              'parter', {}, 'Parter 1/(i-j+1/2)'
              'zerominor', {}, 'singular leading 2-by-2'
              'zerodiag', {}, 'zero diagonal'
              'gaussian', {2.4}, 'Gaussian s = 2.4'
              'gaussian', {2.6}, 'Gaussian s = 2.6'
              'gaussian', {3.0}, 'Gaussian s = 3.0'
              'prolate', {0.45}, 'prolate, w = 0.45'
              'prolate', {0.25}, 'prolate, w = 0.25'
              'shifted', {1e-12}, 'T - lambda*I, complex'};
  for k = 1:rows (families)
    [tc, tr] = toeplitz_family (families{k, 1}, n, families{k, 2}{:});
    b = randn (n, nb);
    T = toeplitz (tc, tr);
    x0 = selvane_toeplitz (tc, tr, b, 0);
    [x, ~, history] = selvane_toeplitz (tc, tr, b);
    [~, e0] = exact_residual (T, x0, b);
    [~, e1] = exact_residual (T, x, b);
    [~, ed] = exact_residual (T, T \ b, b);
    printf ('  %-30s %7s  %11.1e  %9.1e (%d)    %7.1e\n', families{k, 3}, short (cond (T)), max (e0), max (e1), ...
            rows (history), max (ed));
  end
  printf ('\n');

  %% Pictures, drawn without a display (gnuplot)
  warning ('off', 'Octave:gnuplot-graphics');
  timefile = fullfile (outdir, 'selvane-time.png');
  errorfile = fullfile (outdir, 'selvane-error.png');
  toeplitzfile = fullfile (outdir, 'selvane-toeplitz.png');
  draw_times (ns, t, m, timefile);
  draw_errors (ne, e, c, errorfile);
  draw_toeplitz (nt, tt, et, calls, exactmax, toeplitzfile);
  printf ('Pictures:\n  %s\n  %s\n  %s\n', timefile, errorfile, toeplitzfile);
end

function agree (ok, what)
  % The two routes of a well-conditioned problem must agree to a few
  % hundred eps; anything else is a fault, not a finding.
  if (! ok)
    error ('selvane_example: %s: selvane and the dense route disagree', what);
  end
end

function s = setting (name, unset)
  s = getenv (name);
  if (isempty (s))
    s = unset;
  else
    s = ['= ' s];
  end
end

function [S, flag] = selvane_mode0 (p)
  % The Schur complement from the generators that selvane returns.
  n1 = p.n1; n2 = p.n2;
  [x, y, G, B, flag] = selvane (0, n1, n2, p.x, p.y, p.G, p.B, 1);
  bot = n1+n2+1:n1+2*n2; right = n1+n2+1:2*n1+n2;
  S = cauchy_like (x(bot), y(right), G(bot, :), B(right, :));
end

function flag = selvane_flag0 (p)
  % The mode-0 call alone, as timed at every size.
  [~, ~, ~, ~, flag] = selvane (0, p.n1, p.n2, p.x, p.y, p.G, p.B, 1);
  agree (flag == 0, sprintf ('mode 0 at n = %d: the small-pivot stop fired', p.n1));
end

function selvane_mode1_call (q)
  % The mode-1 call alone, likewise.
  [~, ~, ~, ~, ~] = selvane (1, q.n1, q.n2, q.x, q.y, q.G, q.B, 0, q.n3);
end

function S = selvane_mode1 (q)
  n1 = q.n1;
  [x, y, G, B, flag] = selvane (1, n1, q.n2, q.x, q.y, q.G, q.B, 0, q.n3);
  S = cauchy_like (x(n1+1:end), y(n1+1:end), G(n1+1:end, :), B(n1+1:end, :));
end

function [S, M] = dense_mode0_route (p)
  % The working matrix formed from the generators, and the Schur complement
  % of its leading block by LAPACK's LU with partial pivoting.
  M = dense_mode0 (p);
  nl = p.n1 + p.n2;
  lead = 1:nl; bot = nl+1:nl+p.n2; right = nl+1:nl+p.n1;
  S = M(bot, right) - M(bot, lead) * (M(lead, lead) \ M(lead, right));
end

function S = dense_mode1_route (q)
  % C21, C12 and C22 formed from the generators; C22 + C21*C12 by BLAS.
  n1 = q.n1;
  C = cauchy_like (q.x, q.y, q.G, q.B);
  S = C(n1+1:end, n1+1:end) + C(n1+1:end, 1:n1) * C(1:n1, n1+1:end);
end

function [ta, tb, sa, sb] = timeboth (fa, fb)
  % The shortest of three calls of each, taken in turns, and the spread of
  % each (its slowest call over its fastest).
  times = zeros (3, 2);
  for k = 1:3
    tic; fa (); times(k, 1) = toc;
    tic; fb (); times(k, 2) = toc;
  end
  best = min (times, [], 1);
  spread = max (times, [], 1) ./ best;
  [ta, tb, sa, sb] = deal (best(1), best(2), spread(1), spread(2));
end

function noisy (ns, best, spread, routes)
  % A note for each size and route whose three calls differ by more than
  % 2x (a busy machine, most often): the best call is the one shown.
  [k, j] = find (spread > 2);
  for i = 1:numel (k)
    t = best(k(i), j(i));
    printf ('  note: at n = %d the three calls of %s took %.2g to %.2g s, more than 2x apart; the best is shown\n', ...
            ns(k(i)), routes{j(i)}, t, t * spread(k(i), j(i)));
  end
end

function s = short (v)
  % A positive number to one digit as 9, 7e3, 1e12: the table's form.
  [m, e] = deal (sscanf (sprintf ('%.0e', v), '%de%d'));
  s = sprintf ('%de%d', m(1), m(2));
  if (m(2) == 0)
    s = sprintf ('%d', m(1));
  end
end

function s = bytes (b)
  % A size in bytes, in the largest unit that keeps a number from 1 up.
  units = {'bytes', 'kB', 'MB', 'GB', 'TB'};
  k = min (max (floor (log10 (b) / 3), 0), numel (units) - 1);
  s = sprintf ('%.3g %s', b / 1000^k, units{k+1});
end

function e = relerr (a, b)
  e = norm (a - b, 'fro') / norm (b, 'fro');
end

function draw_times (ns, t, m, file)
  % Both routes against n; the dense one up to n = m, with a mark where it
  % stops, and the memory its working matrix would need at the last size.
  h = figure ('visible', 'off');
  blue = [0 0.35 0.7]; red = [0.8 0.3 0]; grey = [0.4 0.4 0.4];
  loglog (ns, t(:, 1), 'o-', 'color', blue, 'markerfacecolor', blue, 'linewidth', 1.5, ...
          ns, t(:, 2), 'o--', 'color', blue, 'linewidth', 1.5, ...
          ns, t(:, 3), 's-', 'color', red, 'markerfacecolor', red, 'linewidth', 1.5, ...
          ns, t(:, 4), 's--', 'color', red, 'linewidth', 1.5);
  hold on;
  % Reference lines: slope 2 along selvane's mode-0 times, slope 3 along
  % the dense ones, each through the geometric middle of its data.
  n2 = [ns(1), ns(end)];
  t2 = 0.5 * exp (mean (log (t(:, 1)))) * (n2 / sqrt (ns(1) * ns(end))) .^ 2;
  dense = ns <= m;
  n3 = [ns(1), 2 * m];
  t3 = 2 * exp (mean (log (t(dense, 2)))) * (n3 / sqrt (ns(1) * m)) .^ 3;
  loglog (n2, t2, ':', 'color', grey, 'linewidth', 1.5, n3, t3, '-.', 'color', grey, 'linewidth', 1.5);
  text (n2(2) * 1.05, t2(2), 'slope 2');
  text (n3(2) * 1.05, t3(2), 'slope 3');
  low = 10 ^ floor (log10 (min (t(:))));
  high = 10 ^ (ceil (log10 (max ([t3, t(:, 1)']))) + 1);    % room for the legend
  stop = m * sqrt (ns(find (ns > m, 1)) / m);    % between the last dense size and the next
  plot ([stop stop], [low high], '--', 'color', grey, 'linewidth', 2);
  text (stop * 1.08, low * 4, 'the dense route stops here');
  text (ns(end) * 1.2, low * 1.6, sprintf ('at n = %d its %d x %d matrix needs %.1f GB', ...
                                           ns(end), 3*ns(end), 3*ns(end), 16 * (3*ns(end))^2 / 1e9), ...
        'horizontalalignment', 'right');
  hold off;
  grid on;
  ticks (ns);
  xlim ([ns(1) / 1.2, ns(end) * 1.5]);
  ylim ([low, high]);
  xlabel ('n = n1 = n2 (= n3 in mode 1); the mode-0 working matrix is 3n x 3n');
  ylabel ('time (s), best of three calls');
  title ('selvane against the dense LAPACK route');
  legend ('mode 0, selvane', 'mode 0, dense LU route', 'mode 1, selvane', 'mode 1, dense C22 + C21*C12', ...
          'slope 2', 'slope 3', 'location', 'northwest');
  save_png (h, file);
end

function draw_toeplitz (nt, tt, et, calls, exactmax, file)
  % Time (left) and backward error (right) of the Toeplitz solves against
  % n, selvane_toeplitz beside each of its routes forced, a Levinson
  % recursion and T\b where they ran.  The refined errors above
  % exactmax are selvane_toeplitz's own berr, a bound at its FFT
  % residual's rounding: drawn apart, hollow.
  h = figure ('visible', 'off');
  blue = [0 0.35 0.7]; red = [0.8 0.3 0]; grey = [0.4 0.4 0.4];
  green = [0.1 0.55 0.2]; purple = [0.5 0.2 0.6]; brown = [0.55 0.4 0.1];
  subplot (1, 2, 1);
  loglog (nt, tt(:, 1), 'o-', 'color', blue, 'markerfacecolor', blue, 'linewidth', 1.5, ...
          nt, tt(:, 1) ./ calls, 'o:', 'color', blue, 'linewidth', 1.5, ...
          nt, tt(:, 2), 's--', 'color', red, 'linewidth', 1.5, ...
          nt, tt(:, 3), 'd-', 'color', purple, 'linewidth', 1, ...
          nt, tt(:, 4), '^-', 'color', green, 'linewidth', 1, ...
          nt, tt(:, 5), 'v--', 'color', brown, 'linewidth', 1);
  hold on;
  n2 = [nt(1), nt(end)];
  loglog (n2, 0.5 * tt(end, 1) * (n2 / nt(end)) .^ 2, '-.', 'color', grey, 'linewidth', 1);
  hold off;
  grid on;
  ticks (nt);
  xlim ([nt(1) / 1.2, nt(end) * 1.3]);
  xlabel ('n');
  ylabel ('time (s)');
  title ('Toeplitz T*x = b, complex, time');
  legend ({'selvane_toeplitz (refined)', 'the same, per call of selvane', 'dense LU (T formed)', ...
           'the elimination, forced', 'the superfast route, forced', 'Levinson recursion', 'slope 2'}, ...
          'location', 'northwest', 'interpreter', 'none');
  subplot (1, 2, 2);
  u = et / eps;                       % in units of eps: gnuplot drops ticks near 1e-8 of the span
  exact = nt <= exactmax;
  loglog (nt, u(:, 1), 'o:', 'color', blue, 'linewidth', 1.5, ...
          nt(exact), u(exact, 2), 'o-', 'color', blue, 'markerfacecolor', blue, 'linewidth', 1.5, ...
          nt(~exact), u(~exact, 2), 'd', 'color', blue, 'markersize', 8, 'linewidth', 1.5, ...
          nt, u(:, 3), 's--', 'color', red, 'linewidth', 1.5, ...
          nt, nt, '-.', 'color', grey, 'linewidth', 1);
  grid on;
  ticks (nt);
  xlim ([nt(1) / 1.2, nt(end) * 1.3]);
  ylim (10 .^ [floor(log10 (min (u(:)))), ceil(log10 (nt(end))) + 5]);   % room for the legend
  xlabel ('n');
  ylabel (sprintf ('backward error in units of eps = %.1e', eps));
  title (sprintf ('backward error, from exact residuals up to n = %d', exactmax));
  legend ({'selvane, first solve', 'selvane, refined', ...
           sprintf('selvane, refined: its own berr, a bound (n > %d)', exactmax), 'dense LU', 'n eps'}, ...
          'location', 'northwest', 'interpreter', 'none');
  set (h, 'paperunits', 'inches', 'paperposition', [0 0 12 5.5]);
  print (h, file, '-dpng', '-r100');
  close (h);
end

function save_png (h, file)
  % A 900 x 600 picture (the size set on paper, which keeps gnuplot's
  % fonts and legend in proportion).
  set (h, 'paperunits', 'inches', 'paperposition', [0 0 9 6]);
  print (h, file, '-dpng', '-r100');
  close (h);
end

function ticks (n)
  % Tick marks at the sizes measured, labelled in plain numbers.
  set (gca, 'xtick', n, 'xticklabel', arrayfun (@num2str, n, 'UniformOutput', false));
end

function draw_errors (ne, e, c, file)
  % The errors in units of eps, beside eps x cond(M11) for the shuffled
  % nodes, the size that the error of a backward stable route can reach.
  h = figure ('visible', 'off');
  blue = [0 0.35 0.7]; red = [0.8 0.3 0]; grey = [0.4 0.4 0.4];
  u = e / eps;
  loglog (ne, u(:, 1), 'o-', 'color', blue, 'markerfacecolor', blue, 'linewidth', 1.5, ...
          ne, u(:, 2), 'o--', 'color', blue, 'linewidth', 1.5, ...
          ne, u(:, 3), '^-', 'color', red, 'markerfacecolor', red, 'linewidth', 1.5, ...
          ne, u(:, 4), '^--', 'color', red, 'linewidth', 1.5, ...
          ne, u(:, 5), 's-', 'color', grey, 'markerfacecolor', grey, 'linewidth', 1.5, ...
          ne, u(:, 6), 's--', 'color', grey, 'linewidth', 1.5, ...
          ne, c(:, 2), ':', 'color', red, 'linewidth', 1);
  grid on;
  ticks (ne);
  xlim ([ne(1) / 1.2, ne(end) * 1.2]);
  top = ceil (log10 (max ([u(:); c(:, 2)]))) + 3;   % room for the legend
  ylim (10 .^ [-1, top]);
  xlabel ('n = n1 = n2 (= n3 in mode 1)');
  ylabel (sprintf ('||S - S_{ref}||_F / ||S_{ref}||_F  in units of eps = %.1e', eps));
  title ('Error of the Schur complement, against the same computed in double-double');
  legend ('mode 0, interleaved nodes: selvane', 'mode 0, interleaved nodes: dense LU route', ...
          'mode 0, shuffled nodes: selvane', 'mode 0, shuffled nodes: dense LU route', ...
          'mode 1: selvane', 'mode 1: dense route', 'cond(M11), shuffled nodes', ...
          'location', 'northwest');
  save_png (h, file);
end

function t = seconds (v)
  % v as a time in seconds, or '-' where it was not measured.
  if (isfinite (v))
    t = sprintf ('%.3f s', v);
  else
    t = '-';
  end
end
