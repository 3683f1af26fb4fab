function test_accuracy ()
  % The solvers' accuracy, as a demanding user would measure it: the
  % backward error max|b - A*x| / (||A||_inf max|x| + max|b|) with the
  % residual computed in double-double from A formed densely
  % (exact_residual), never by the solver's own product, beside that of
  % backslash on the same A and, for Toeplitz matrices, of a Levinson
  % recursion (bench/toeplitz_levinson.cpp, when built).  n = 1000 unless
  % said.  Each case has bounds on the first solve and on the refined one,
  % each a small factor above what the solver reaches (a regression shows)
  % or at the level it must keep; on the Toeplitz families the refined
  % error is also at most 5 times Levinson's, or 2e-16 (not on Gaussian
  % s = 3, where it is about 10 times).  Families: random
  % real and complex, KMS, Gaussian and prolate Toeplitz matrices, a
  % shifted one nearly singular, zero or singular leading minors, Parter's
  % 1/(i - j + 1/2), data scaled by 2^-664 and 2^664; Cauchy-like matrices
  % with well separated, concentric and clustered nodes, graded columns
  % (judged componentwise, so that z's entries up to 1e18 cannot swamp it),
  % scaled generators, and two column nodes a tiny gap apart.
  warning ('off', 'selvane:inaccurate', 'local');
  warning ('off', 'Octave:singular-matrix', 'local');
  randn ('state', 21);
  levinson = exist ('toeplitz_levinson') == 3;
  toeplitzcases = {   % kind, parameter, n, bounds on the first solve and the refined one, whether 5 x Levinson's holds
    'real',      [],    1000, 2e-14, 5e-17, true
    'complex',   [],    1000, 3e-14, 5e-17, true
    'kms',       0.5,   1000, 6e-14, 2.5e-16, true
    'gaussian',  2.4,   1000, 4e-14, 5e-16, true    % cond about 1e12
    'gaussian',  2.6,   1000, 4e-14, 1e-14, true    % cond about 1e14
    'gaussian',  3.0,   1000, 3e-14, 1.2e-14, false % cond about 1e18: about 10 x Levinson's
    'gaussian',  3.0,   3000, 1e-13, 2e-14, false
    'prolate',   0.45,  1000, 5e-14, 3e-14, true
    'prolate',   0.25,  1000, 1e-13, 1.7e-14, true  % cond about 1e20
    'shifted',   1e-12, 1000, 3e-10, 5e-16, true    % T - lambda*I, cond about 1e12
    'parter',    [],    1000, 6e-14, 1e-16, true
    'zerominor', [],    1000, 2e-14, 5e-17, true
    'zerodiag',  [],    1000, 2e-14, 5e-17, true
  };
  cauchycases = {     % kind, parameters, r, n, measure, bounds on the first solve and the refined one
    'separated',  {},          2, 1000, 'norm', 1.3e-15, 2e-17
    'concentric', {1.02},      2, 1000, 'norm', 1.5e-15, 1.2e-17
    'concentric', {1.2},       2, 1000, 'norm', 1e-15,   1e-15    % cond about 1e19: refinement cannot gain
    'clustered',  {},          2, 1000, 'norm', 1.2e-15, 2e-18    % cond about 1e14
    'clustered',  {4, 0.03},   4, 1000, 'norm', 8e-16,   1e-17    % cond about 1e12
    'graded',     {},          2, 1000, 'comp', 1.5e-13, 4e-16    % z up to 1e18: componentwise
    'scaled',     {1e200},     2, 1000, 'norm', 4e-16,   1.2e-17
    'scaled',     {1e-200},    2, 1000, 'norm', 1.5e-15, 2e-17
    'gap',        {1e-12},     2, 50,   'norm', 1e-15,   2e-17    % y(7) = y(3) + 1e-12
    'gap',        {1e-15},     2, 50,   'norm', 1e-15,   2e-17
  };
  printf ('%-28s %10s %10s %6s %10s %10s\n', '', 'first', 'refined', 'solves', 'backslash', 'Levinson');
  groups = {};
  for i = 1:rows (toeplitzcases)
    [kind, param, n, b0, b1, lev] = toeplitzcases{i, :};
    groups(end+1, :) = {sprintf('Toeplitz %s %g, n = %d', kind, param, n), ...
                        @() toeplitzcase (n, kind, param, b0, b1, 1, levinson, lev)};
  end
  groups(end+1, :) = {'Toeplitz real scaled by 2^-664', @() toeplitzcase (1000, 'real', [], 2e-14, 5e-17, 2^-664, false, false)};
  groups(end+1, :) = {'Toeplitz real scaled by 2^664', @() toeplitzcase (1000, 'real', [], 2e-14, 5e-17, 2^664, false, false)};
  for i = 1:rows (cauchycases)
    [kind, param, r, m, measure, b0, b1] = cauchycases{i, :};
    name = sprintf ('Cauchy-like %s %s r = %d, n = %d', kind, num2str ([param{:}]), r, m);
    groups(end+1, :) = {name, @() cauchycase (m, kind, param, r, measure, b0, b1)};
  end
  run_groups ('test_accuracy', groups);
end

function toeplitzcase (n, kind, param, bound0, bound1, scale, levinson, withinfive)
  exact_residual = private_function ('exact_residual');
  if (isempty (param))
    [c, r] = toeplitz_family (kind, n);
  else
    [c, r] = toeplitz_family (kind, n, param);
  end
  b = randn (n, 1);
  T = toeplitz (c, r);
  x0 = selvane_toeplitz (scale * c, scale * r, b, 0);
  [x, berr, history] = selvane_toeplitz (scale * c, scale * r, b);
  % The backward error does not change with the scale: measure on T.
  [~, e0] = exact_residual (T, scale * x0, b);
  [~, e] = exact_residual (T, scale * x, b);
  [~, ed] = exact_residual (T, T \ b, b);
  el = NaN;
  if (levinson)
    try
      [~, el] = exact_residual (T, toeplitz_levinson (c, r, b), b);
    catch
      el = NaN;   % a singular leading block stops the recursion
    end
  end
  printf ('%-28s %10.1e %10.1e %6d %10.1e %10.1e\n', sprintf ('%s %g n=%d', kind, param, n), e0, e, ...
          rows (history), ed, el);
  expect (all (isfinite (x)), '%s: x is not finite', kind);
  expect (e0 <= bound0, '%s: first backward error %.2e above %.0e', kind, e0, bound0);
  expect (e <= bound1, '%s: refined backward error %.2e above %.0e', kind, e, bound1);
  if (withinfive && isfinite (el))
    expect (e <= max (5 * el, 2e-16), '%s: refined backward error %.2e above 5 x Levinson''s %.2e', kind, e, el);
  end
  % berr is the FFT residual's, which may fall short of the exact one by its own rounding.
  expect (berr >= 0.9 * e, '%s: berr %.2e claims less than the exact %.2e', kind, berr, e);
end

function cauchycase (n, kind, param, r, measure, bound0, bound)
  if (strcmp (kind, 'gap'))
    % x on the unit circle, y on the circle of radius 1.2, y(7) moved to y(3) + gap.
    x = exp (2i*pi*(0:n-1)'/n);
    y = 1.2 * exp (2i*pi*((0:n-1)' + 0.5)/n);
    y(7) = y(3) + param{1};
    G = crandn (n, r); B = crandn (n, r);
  else
    [x, y, G, B] = cauchy_family (kind, n, r, param{:});
  end
  b = crandn (n, 1);
  C = cauchy_like (x, y, G, B);
  z0 = selvane_solve (x, y, G, B, b, 0);
  [z, berr, history] = selvane_solve (x, y, G, B, b);
  e0 = backward (C, z0, b, measure);
  e = backward (C, z, b, measure);
  ed = backward (C, C \ b, b, measure);
  printf ('%-26s %10.1e %10.1e %10d %10.1e\n', sprintf ('Cauchy %s %s', kind, num2str ([param{:}])), e0, e, ...
          rows (history), ed);
  expect (all (isfinite (z)), '%s: z is not finite', kind);
  expect (e0 <= bound0, '%s: %s backward error of the first solve %.2e above %.0e', kind, measure, e0, bound0);
  expect (e <= bound, '%s: %s backward error %.2e above %.0e', kind, measure, e, bound);
  if (strcmp (measure, 'norm'))
    % berr is measured on C as the generators define it; C formed in double
    % differs by its own rounding, up to about eps in this measure.
    expect (berr <= 2 * e + eps / 4 && e <= 2 * berr + eps / 4, ...
            '%s: berr %.2e against the exact %.2e', kind, berr, e);
  end
end

function e = backward (C, z, b, measure)
  % The normwise backward error (exact_residual), or the componentwise
  % max_i |b - C*z|_i / (|C|*|z| + |b|)_i with the same exact residual.
  exact_residual = private_function ('exact_residual');
  [res, e] = exact_residual (C, z, b);
  if (strcmp (measure, 'comp'))
    e = max (abs (res) ./ (abs (C) * abs (z) + abs (b)));
  end
end
