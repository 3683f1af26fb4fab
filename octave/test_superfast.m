function test_superfast ()
  % The superfast route of selvane_toeplitz (the private MEX-file hsssolve):
  % accuracy by exact residuals beside T\b and the elimination, the
  % compression and factorisation against the dense Cauchy-like matrix,
  % FFT residuals at a larger n, the fallback to the elimination, the same
  % bits for every thread count, and refusals.
  randn ('state', 30); rand ('state', 30);
  here = fileparts (which ('selvane_toeplitz'));
  if (isempty (dir (fullfile (here, 'private', 'hsssolve.*'))))
    printf ('note    superfast: hsssolve is not built here (no LAPACK); its checks are skipped\n');
    return;
  end
  groups = {
    'exact backward errors within 20 times those of T\b, never worse than the elimination', @accuracy
    'the factored compression solves the dense Cauchy-like system to its tolerance', @compression
    'an independent FFT residual at n = 30000 agrees with berr', @fftresidual
    'beyond n = 1e5, too ill-conditioned for single precision: factored again in double', @doubleretry
    'columns it cannot bring to 8*eps go to the elimination; an exactly singular T still fails', @fallback
    'the same bits for every thread count', @threads
    'the same bits whether K''s bases were held or built for the call, on one thread or four', @heldorbuilt
    'unloaded with clear functions: no mapping, no thread left, the same bits after', @unload
    'routes forced and chosen, refusals', @routes
  };
  run_groups ('superfast', groups);
end

function accuracy ()
  exact_residual = private_function ('exact_residual');
  warning ('off', 'selvane:inaccurate', 'local');
  % family, parameter, n, compared with T\b (else with the elimination)
  cases = {
    'real',      [],    2000, true
    'complex',   [],    2000, true
    'kms',       0.999, 1500, true
    'parter',    [],    1500, true
    'zerodiag',  [],    1500, true
    'zerominor', [],    1500, true
    'gaussian',  2.4,   1200, false
    'prolate',   0.45,  1200, false
  };
  for i = 1:rows (cases)
    [kind, p, n, dense] = cases{i, :};
    if (isempty (p))
      [c, r] = toeplitz_family (kind, n);
    else
      [c, r] = toeplitz_family (kind, n, p);
    end
    T = toeplitz (c, r);
    b = randn (n, 2);
    [x, berr, history, route] = selvane_toeplitz (c, r, b, 10, 'superfast');
    [~, e] = exact_residual (T, x, b);
    if (dense)
      [~, ed] = exact_residual (T, T \ b, b);
      expect (all (e <= 20 * ed), '%s, n = %d: %s against T\\b''s %s', kind, n, ...
              mat2str (e, 3), mat2str (ed, 3));
      expect (strcmp (route, 'superfast'), '%s: route %s', kind, route);
    else
      xe = selvane_toeplitz (c, r, b, 10, 'elimination');
      [~, ee] = exact_residual (T, xe, b);
      expect (all (e <= 1.5 * ee), '%s, n = %d: %s against the elimination''s %s', kind, n, ...
              mat2str (e, 3), mat2str (ee, 3));
    end
    expect (all (berr >= 0.5 * e & berr <= max (2 * e, 8 * eps)), '%s: berr %s for %s', kind, ...
            mat2str (berr, 3), mat2str (e, 3));
    expect (isequal (history(end, :), berr), '%s: history does not end at berr', kind);
    expect (isreal (x) == isreal (T), '%s: x of the wrong kind', kind);
  end
end

function compression ()
  % hsssolve itself, on the Cauchy-like form of a random T: the relative
  % residual of C*z = b is about the compression's tolerance, and falls
  % with it; small orders (one leaf, a few levels), an odd order, and
  % leaves of 64 and 16 for levels of 4 nodes and more (which share one
  % compression per size of node; with leaves of 16, such levels above
  % the leaves).  Factors in single
  % precision (the default) add about 1e-7 whatever the tolerance, and
  % take half the memory.
  here = fileparts (which ('selvane_toeplitz'));
  old = cd (fullfile (here, 'private'));
  back = onCleanup (@() cd (old));
  for n = [1 7 130 517]
    c = crandn (n, 1); r = crandn (n, 1); r(1) = c(1);
    [x, y, G, B] = cauchy_form (c, r);
    C = (G * B') ./ (x - y.');
    b = crandn (n, 2);
    for leaf = [64 16]
      last = inf;
      for tol = [1e-4 1e-8 1e-12]
        s = hsssolve (1, G, B, tol, leaf, 0, 0);
        z = hsssolve (2, b);
        res = max (max (abs (C * z - b)(:)) / (norm (C, inf) * max (abs (z(:)))), eps);
        expect (res <= 100 * tol, 'n = %d, tol %g: relative residual %g', n, tol, res);
        expect (res <= max (last, 10 * eps), 'n = %d, tol %g: residual %g above the looser tolerance''s %g', n, tol, res, last);
        expect (s(1) == 0 && (n > leaf || s(2) == 0), 'n = %d: stats %s', n, mat2str (s));
        last = res;
        z1 = hsssolve (2, b(:, 1));      % one column: the level-2 routines
        expect (max (abs (z1 - z(:, 1))) <= 1e-12 * max (abs (z(:, 1))), 'n = %d: one column against two', n);
        fbytes = s(5);
        s = hsssolve (1, G, B, tol, leaf, 0);
        zc = hsssolve (2, b);
        resc = max (max (abs (C * zc - b)(:)) / (norm (C, inf) * max (abs (zc(:)))), eps);
        z1 = hsssolve (2, b(:, 2));
        expect (max (abs (z1 - zc(:, 2))) <= 1e-5 * max (abs (zc(:, 2))), 'n = %d, single: one column against two', n);
        expect (resc <= 100 * max (tol, 1e-7), 'n = %d, tol %g, single: relative residual %g', n, tol, resc);
        expect (s(5) < 0.75 * fbytes, 'n = %d: single factors of %d bytes, not %d', n, s(5), fbytes);
      end
    end
    hsssolve (0);
    s = hsssolve (1, G, B, 1e-12, 16, 0);
    expect (s(6) == 1, 'n = %d: K''s bases not reused for the same n', n);
  end
  hsssolve (-1);
end

function fftresidual ()
  n = 30000;
  [c, r] = toeplitz_family ('complex', n);
  b = crandn (n, 1);
  [x, berr, history, route] = selvane_toeplitz (c, r, b, 10, 'superfast');
  tx = ifft (fft ([c; 0; r(n:-1:2)]) .* fft ([x; zeros(n, 1)]));
  res = b - tx(1:n);
  s = cumsum ([0; abs(r(n:-1:2)); abs(c)]);
  normT = max (s(n+1:2*n) - s(1:n));
  e = max (abs (res)) / (normT * max (abs (x)) + max (abs (b)));
  expect (strcmp (route, 'superfast') && berr <= 8 * eps && e <= 16 * eps, ...
          'route %s, berr %g, independent FFT residual %g', route, berr, e);
  expect (rows (history) <= 6, '%d solves', rows (history));
end

function doubleretry ()
  % Beyond n = 1e5, where the elimination is not tried: Gaussian, s = 2
  % (cond about 1e9), on which refinement on the single factors stops
  % gaining at once; the factors in double (a tighter compression) bring
  % it to the FFT residual's level in two solves, still by the superfast
  % route.  An independent FFT residual checks berr.
  n = 100001;
  [c, r] = toeplitz_family ('gaussian', n, 2);
  b = randn (n, 1);
  [x, berr, history, route] = selvane_toeplitz (c, r, b, 10, 'superfast');
  tx = ifft (fft ([c; 0; r(n:-1:2)]) .* fft ([x; zeros(n, 1)]));
  w = cumsum ([0; abs(r(n:-1:2)); abs(c)]);
  e = max (abs (b - real (tx(1:n)))) / (max (w(n+1:2*n) - w(1:n)) * max (abs (x)) + max (abs (b)));
  expect (strcmp (route, 'superfast') && berr <= 1e-13 && e <= 2 * berr, 'route %s, berr %g, FFT residual %g', ...
          route, berr, e);
  expect (rows (history) >= 3 && history(2) > 1e-8 && isequal (history(end), berr), 'history %s', ...
          mat2str (history', 3));
end

function fallback ()
  % prolate, w = 0.25 (cond about 1e17): neither route reaches 8*eps; the
  % elimination is tried after the superfast route and each column keeps
  % the better.  'auto' on one thread above the crossover does the same.
  exact_residual = private_function ('exact_residual');
  n = 1100;
  [c, r] = toeplitz_family ('prolate', n, 0.25);
  b = [ones(n, 1), randn(n, 1)];
  warning ('off', 'selvane:inaccurate', 'local');
  [x, berr, history, route] = selvane_toeplitz (c, r, b, 10, 'superfast');
  expect (strcmp (route, 'superfast, then elimination'), 'route %s', route);
  expect (all (berr > 8 * eps) && isequal (history(end, :), berr) && all (diff (history)(:) <= 0), ...
          'berr %s, history %s', mat2str (berr, 3), mat2str (history', 3));
  [~, e] = exact_residual (toeplitz (c, r), x, b);
  expect (all (berr >= 0.5 * e), 'berr %s below the exact %s', mat2str (berr, 3), mat2str (e, 3));
  [~, berre] = selvane_toeplitz (c, r, b, 10, 'elimination');
  expect (all (berr <= berre), 'berr %s, the elimination''s %s', mat2str (berr, 3), mat2str (berre, 3));
  % a column that one step of refinement leaves above 8*eps (about 5e-13
  % here: single precision's factors gain about seven digits a step) goes
  % on to the elimination too, which brings it to 8*eps
  randn ('state', 4);
  [c2, r2] = toeplitz_family ('complex', 1200);
  [~, berr2, history2, route] = selvane_toeplitz (c2, r2, randn (1200, 1), 1, 'superfast');
  expect (strcmp (route, 'superfast, then elimination') && history2(2) > 8 * eps && berr2 <= 8 * eps, ...
          'route %s, history %s', route, mat2str (history2', 3));
  old = getenv ('SELVANE_NUM_THREADS');
  back = onCleanup (@() setenv ('SELVANE_NUM_THREADS', old));
  setenv ('SELVANE_NUM_THREADS', '1');
  n = 6500;
  [c, r] = toeplitz_family ('prolate', n, 0.25);
  [~, ~, ~, route] = selvane_toeplitz (c, r, ones (n, 1));
  expect (strcmp (route, 'superfast, then elimination'), 'auto, n = %d: route %s', n, route);
  % an exactly singular T: the zero pivot sends it to the elimination, which says so
  try
    selvane_toeplitz (zeros (n, 1), zeros (n, 1), ones (n, 1));
    id = '(none)';
  catch err
    id = err.identifier;
  end
  expect (strcmp (id, 'selvane:singular'), 'singular T: %s', id);
  % beyond n = 1e5 there is no fallback: the superfast route says so itself
  setenv ('SELVANE_NUM_THREADS', old);
  n = 100001;
  try
    selvane_toeplitz (zeros (n, 1), zeros (n, 1), ones (n, 1));
    err = struct ('identifier', '(none)', 'message', '');
  catch err
  end
  expect (strcmp (err.identifier, 'selvane:singular') && ~isempty (strfind (err.message, 'superfast')), ...
          'singular T, n = %d: %s (%s)', n, err.identifier, err.message);
end

function threads ()
  n = 20000;
  [c, r] = toeplitz_family ('complex', n);
  b = randn (n, 2);
  warning ('off', 'selvane:inaccurate', 'local');   % one solve, no refinement
  old = getenv ('SELVANE_NUM_THREADS');
  back = onCleanup (@() setenv ('SELVANE_NUM_THREADS', old));
  setenv ('SELVANE_NUM_THREADS', '1');
  [x1, berr1, h1] = selvane_toeplitz (c, r, b, 0, 'superfast');
  y1 = selvane_toeplitz (c, r, b(:, 1), 10, 'superfast');   % one column, refined: the level-2 routines
  for t = {'2', '5', '16', ''}
    setenv ('SELVANE_NUM_THREADS', t{1});
    [x, berr, h] = selvane_toeplitz (c, r, b, 0, 'superfast');
    expect (isequal (x, x1) && isequal (berr, berr1), 'SELVANE_NUM_THREADS=%s: other bits', t{1});
    y = selvane_toeplitz (c, r, b(:, 1), 10, 'superfast');
    expect (isequal (y, y1), 'SELVANE_NUM_THREADS=%s: other bits for one column', t{1});
  end
end

function heldorbuilt ()
  % An order whose tree has two sizes of node on every level: K's bases
  % dropped before the call (built for it, on one thread and on four),
  % and held from the call before.
  n = 3001;
  [c, r] = toeplitz_family ('complex', n);
  b = randn (n, 1);
  here = fileparts (which ('selvane_toeplitz'));
  old = getenv ('SELVANE_NUM_THREADS');
  back = onCleanup (@() setenv ('SELVANE_NUM_THREADS', old));
  want = [];
  for t = {'1', '4'}
    setenv ('SELVANE_NUM_THREADS', t{1});
    dropbases (here);
    x = selvane_toeplitz (c, r, b, 10, 'superfast');
    if (isempty (want))
      want = x;
    end
    expect (isequal (x, want), 'bases built on %s threads: other bits', t{1});
    expect (isequal (selvane_toeplitz (c, r, b, 10, 'superfast'), want), 'bases held (%s threads): other bits', t{1});
  end
end

function dropbases (here)
  % hsssolve's factors and K's bases dropped (hsssolve is private to the solvers).
  old = cd (fullfile (here, 'private'));
  back = onCleanup (@() cd (old));
  hsssolve (-1);
end

function unload ()
  n = 12000;
  [c, r] = toeplitz_family ('complex', n);
  b = randn (n, 1);
  saved = getenv ('SELVANE_NUM_THREADS');
  back = onCleanup (@() setenv ('SELVANE_NUM_THREADS', saved));
  setenv ('SELVANE_NUM_THREADS', '4');
  want = selvane_toeplitz (c, r, b, 10, 'superfast');
  clear functions
  alone = numel (dir ('/proc/self/task'));
  for it = 1:3
    expect (isequal (selvane_toeplitz (c, r, b, 10, 'superfast'), want), 'round %d: other bits', it);
    clear functions
    expect (numel (strfind (fileread ('/proc/self/maps'), 'hsssolve.mex')) == 0, ...
            'round %d: hsssolve.mex is still mapped after clear functions', it);
    expect (numel (dir ('/proc/self/task')) <= alone, 'round %d: threads left after clear functions', it);
  end
end

function routes ()
  [c, r] = toeplitz_family ('real', 600);
  b = randn (600, 1);
  [~, ~, ~, route] = selvane_toeplitz (c, r, b, 10, 'elimination');
  expect (strcmp (route, 'elimination'), 'forced elimination: %s', route);
  [~, ~, ~, route] = selvane_toeplitz (c, r, b, 10, 'superfast');
  expect (strcmp (route, 'superfast'), 'forced superfast: %s', route);
  [~, ~, ~, route] = selvane_toeplitz (c(1:300), r(1:300), b(1:300));
  expect (strcmp (route, 'dense'), 'n = 300: %s', route);
  [~, ~, ~, route] = selvane_toeplitz (c, r, b, [], 'auto');
  expect (strcmp (route, 'elimination'), 'n = 600: %s', route);
  % the crossover the help documents: the superfast route from n = 1200 on
  [c2, r2] = toeplitz_family ('complex', 1200);
  b2 = randn (1200, 1);
  [~, ~, ~, route] = selvane_toeplitz (c2(1:1199), r2(1:1199), b2(1:1199));
  expect (strcmp (route, 'elimination'), 'n = 1199: %s', route);
  [~, ~, ~, route] = selvane_toeplitz (c2, r2, b2);
  expect (strcmp (route, 'superfast'), 'n = 1200: %s', route);
  % zero columns and many right-hand sides
  B = [randn(600, 3), zeros(600, 1)];
  [x, berr, history] = selvane_toeplitz (c, r, B, 10, 'superfast');
  expect (all (berr(1:3) <= 8 * eps) && berr(4) == 0 && ~any (x(:, 4)), 'berr %s', mat2str (berr, 3));
  cases = {
    'selvane:badArgument', {c, r, b, 10, 'fast'}
    'selvane:badArgument', {c, r, b, 10, 3}
  };
  for i = 1:rows (cases)
    raises (@() selvane_toeplitz (cases{i, 2}{:}), cases{i, 1});
  end
  here = fileparts (which ('selvane_toeplitz'));
  old = cd (fullfile (here, 'private'));
  back = onCleanup (@() cd (old));
  hsssolve (-1);
  [x, y, G, B] = cauchy_form (c, r);
  bad = {
    'selvane:badArgument', {2, b}                        % no factors held
    'selvane:badArgument', {7}
    'selvane:nargin',      {}
    'selvane:nargin',      {1, G, B, 1e-8, 64}
    'selvane:badArgument', {1, G, B, 1e-8, 64, 0, [1 1]}
    'selvane:badArgument', {1, G(:, 1), B, 1e-8, 64, 0}
    'selvane:badArgument', {1, G, B, 0, 64, 0}
    'selvane:badArgument', {1, G, B, 1e-8, 4, 0}
    'selvane:badArgument', {1, G, B, 1e-8, 64.5, 0}
    'selvane:badArgument', {1, G, B, 1e-8, 64, -1}
    'selvane:notFinite',   {1, [G(1:end-1, :); NaN, 1], B, 1e-8, 64, 0}
  };
  for i = 1:rows (bad)
    raises (@() hsssolve (bad{i, 2}{:}), bad{i, 1});
  end
  hsssolve (1, G, B, 1e-8, 64, 0);
  raises (@() hsssolve (2, b(1:10)), 'selvane:badArgument');
  raises (@() hsssolve (2, [b(1:end-1); Inf]), 'selvane:notFinite');
  hsssolve (-1);
end

function [x, y, G, B] = cauchy_form (c, r)
  % The Cauchy-like form of toeplitz (c, r), as selvane_toeplitz builds it.
  n = numel (c); c = c(:); r = r(:);
  j = (0:n-1)';
  theta = exp (1i * pi * j / n);
  x = exp (-2i * pi * j / n);
  y = exp (-1i * pi * (2*j + 1) / n);
  first = [c(n:-1:2) - r(2:n); 2 * c(1)];
  last = [0; r(n:-1:2) + c(2:n)];
  G = [ones(n, 1), fft(last)];
  en = conj (theta(n)) * exp (-2i * pi * (n-1) * j / n) / n;
  B = [fft(conj(theta .* first)) / n, en];
end

function raises (f, id)
  try
    f ();
    got = '(none)';
  catch err
    got = err.identifier;
  end
  expect (strcmp (got, id), '%s raised, expected %s', got, id);
end
